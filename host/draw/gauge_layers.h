// One gauge as a picture of the panel draws it: at one scale and lighting,
// its top-left corner at one device point of the picture's frame. What never
// changes by itself (the panel's paint under the gauge and the gauge's
// leading static images) is composed once into a layer of its own; after
// that, a change of display redraws only the rectangles its elements sweep
// (each changed element's old and new bounds), the layer blitted under each
// and the gauge's other elements drawn over it where they meet it.
//
// The pixels are the same as drawing the whole gauge afresh. Cairo draws a
// few things differently by where a clip cuts them, so a rectangle to redraw
// is widened until it cuts none of them as the whole place would not: it
// holds every string box and every needle it meets whole (a fill at
// fractional edges and a text clipped to its box are rasterised by how the
// clip cuts them; a turned bitmap is sampled through a transform that Cairo
// centres on what it draws of it, so a cut needle falls a rounding apart).
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "host/draw/renderer.h"

namespace panel {

class GaugeLayers {
 public:
  using Rect = cairo_rectangle_int_t;
  // `gauge_scale`: device pixels per background pixel. `origin_x`,
  // `origin_y`: the gauge's top-left corner in device pixels of the frame
  // (fractional where the layout places it so); `place`: the whole device
  // pixels it covers there.
  GaugeLayers(const ModuleRecord& module, double gauge_scale, double origin_x, double origin_y, Rect place);
  ~GaugeLayers();
  GaugeLayers(const GaugeLayers&) = delete;
  GaugeLayers& operator=(const GaugeLayers&) = delete;

  const Rect& place() const { return place_; }
  GaugeRenderer& renderer() { return renderer_; }

  // The rectangles to draw again for `display` since the last drawn() (the
  // whole place before the first), each within the place; they may overlap
  // (each is drawn whole on its own). Empty when nothing drawn changed.
  std::vector<Rect> changes(const std::vector<ElementDisplay>& display);
  // The display as now drawn: later changes are measured from it.
  void drawn(const std::vector<ElementDisplay>& display);
  // The next changes() gives the whole place.
  void forget() { have_drawn_ = false; }

  // Draws the whole gauge into `target` over what it holds, within `clip`
  // (device pixels of the target), with a Cairo context of its own. Returns
  // that context's status: an error its drawing ends in stays with it.
  cairo_status_t draw_over(cairo_surface_t* target, const Rect& clip, const std::vector<ElementDisplay>& display,
                           Lighting lighting);
  // The same where nothing lies under the gauge but `under` (a surface the
  // size of the target: the panel's paint): the unchanging layer, composed
  // over `under` once, is blitted, and the other elements that meet `clip`
  // are drawn over it.
  cairo_status_t draw_on(cairo_surface_t* target, cairo_surface_t* under, const Rect& clip,
                         const std::vector<ElementDisplay>& display, Lighting lighting);

 private:
  // Widens the rectangles as the header says; false when they do not
  // settle (the whole place is drawn then).
  bool widen(const std::vector<ElementDisplay>& display, std::vector<Rect>& rects);
  cairo_status_t compose_base(cairo_surface_t* under, const std::vector<ElementDisplay>& display, Lighting lighting);
  cairo_t* clipped_context(cairo_surface_t* target, const Rect& clip) const;

  GaugeRenderer renderer_;
  double origin_x_, origin_y_;
  Rect place_;
  size_t unchanging_;  // the leading elements composed into the base
  cairo_surface_t* base_ = nullptr;
  std::vector<ElementDisplay> base_display_;  // the unchanging elements as the base shows them
  std::vector<ElementDisplay> drawn_;
  bool have_drawn_ = false;
  std::vector<cairo_rectangle_int_t> boxes_;
};

}  // namespace panel
