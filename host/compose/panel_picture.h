// One picture of a running panel (host/compose/running_panel.h): the whole
// panel or a chosen set of its gauges, at the picture's own scale and
// lighting, drawn into its own frame. The window, a headless picture, the
// benchmark and each browser showing the panel are such pictures; all of
// them draw through here.
//
// A draw redraws only what changed for this picture since it last drew:
// each gauge's display version says whether to look, and of a gauge that
// changed only the region its changed elements sweep (old and new bounds)
// is drawn again, over the gauge's unchanging layer composed once for the
// picture's scale and lighting (host/draw/gauge_layers.h). The frame is then
// the same, pixel for pixel, as drawing the whole picture afresh.
//
// Threads: a picture is used on its running panel's thread only, like the
// panel itself. Pictures are cheap to make (bitmaps are prepared as they are
// first drawn) and may come and go while the panel runs; a picture must not
// outlive its panel.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/compose/running_panel.h"
#include "host/draw/gauge_layers.h"
#include "host/draw/lighting.h"

namespace panel {

struct PictureOptions {
  double scale = 1.0;  // device pixels per panel pixel
  Lighting lighting = Lighting::Day;
  // The gauges shown, by the module names the layout places them by
  // ("radio_panel"), arranged as on the panel in the box round them; the
  // panel's own paint (its plates and labels) shows in that box under them.
  // Empty: the whole panel.
  std::vector<std::string> gauges{};
};

class PanelPicture {
 public:
  // Device pixels of the picture's frame; (0, 0) its top-left corner.
  struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
  };

  // Throws LayoutError when a named gauge is not on the panel, or the
  // picture at this scale is too large (picture_size_problem).
  PanelPicture(RunningPanel& panel, PictureOptions options = {});
  ~PanelPicture();
  PanelPicture(const PanelPicture&) = delete;
  PanelPicture& operator=(const PanelPicture&) = delete;

  RunningPanel& panel() const { return panel_; }
  // The gauges shown, in panel order.
  const std::vector<const PlacedGauge*>& shown() const { return shown_; }
  bool whole_panel() const { return options_.gauges.empty(); }
  // What the picture covers, in panel pixels: the whole panel, or the box
  // round its gauges' places.
  struct Area {
    double x = 0, y = 0, width = 0, height = 0;
  };
  const Area& area() const { return area_; }

  // Device pixels per panel pixel. A new scale draws everything afresh at
  // the next draw; one that would make too large a picture is ignored.
  void set_scale(double scale);
  double scale() const { return options_.scale; }
  // The largest scale at which the picture fits `width` x `height` device
  // pixels (a browser's canvas, a window).
  double fitting_scale(int width, int height) const;
  void set_lighting(Lighting lighting);
  Lighting lighting() const { return options_.lighting; }
  // The frame's size; it changes with the scale (and, for a set of gauges,
  // when a reload gives one of them another size).
  int frame_width() const;
  int frame_height() const;

  // Draws into the frame what changed since the last draw (or all of it):
  // one rectangle per gauge redrawn, the bounds of what was drawn of it, or
  // the whole frame. Empty when nothing changed.
  std::vector<Rect> draw(bool everything = false);
  // The frame: Cairo's ARGB32 (premultiplied, native-endian words), opaque
  // where the panel is.
  cairo_surface_t* frame() const { return frame_; }
  // Grows with every draw that changed something (0 before the first).
  uint64_t frame_version() const { return frame_version_; }
  // What the draws after `version` changed, so that a consumer that took the
  // frame at `version` needs only these: empty when the frame is still as it
  // was then, the whole frame when `version` is older than the last
  // KeptVersions draws (or from before a new scale or lighting).
  static constexpr size_t KeptVersions = 64;
  std::vector<Rect> changed_since(uint64_t version) const;
  // Copies a rectangle of the frame (cut to it) as RGBA bytes, 4 a pixel,
  // rows `stride` bytes apart, from its top-left corner.
  void copy_rgba(const Rect& r, uint8_t* out, size_t stride) const;
  // The display version of a gauge as this picture last drew it (UINT64_MAX
  // before it was drawn).
  uint64_t drawn_version(const PlacedGauge& gauge) const;

  // Device pixels of the frame <-> panel pixels.
  void to_panel(double x, double y, double& px, double& py) const;
  Rect device_rect(const PlacedGauge& gauge) const;

  // The mouse, at device pixels of the frame, routed to the gauges shown
  // only (the running panel's press, hold and release are at panel pixels).
  const PlacedGauge* gauge_at(double x, double y, double& gx, double& gy) const;
  void press(double x, double y);
  uint32_t help_id_at(double x, double y) const;
  frame::Cursor cursor_at(double x, double y) const;
  std::string tooltip_at(double x, double y) const;

  // Draws every mouse area's outline of the gauges shown over `cr`, whose
  // user space is the frame's device pixels (a gauge maker's view).
  void draw_hotspots(cairo_t* cr) const;

  // Lays the picture out afresh after the running panel was rearranged (its
  // gauges chosen again: a named gauge no longer placed drops out). draw()
  // does it first; until then the picture finds no gauge under a point.
  void follow_panel();

 private:
  struct Shown;
  bool current() const { return arrangement_ == panel_.arrangement(); }
  void choose_gauges(bool strict = true);  // strict: a named gauge not on the panel is refused
  void lay_out();  // the area, the background, the frame and every gauge's layers
  void check_size(double scale) const;  // throws LayoutError
  bool stale() const;
  void redraw(size_t i, const cairo_rectangle_int_t& r);
  void draw_gauge(size_t i, const cairo_rectangle_int_t& clip, bool on_base);
  void draw_failed(cairo_t* cr, const PlacedGauge& p) const;
  void record(const std::vector<Rect>& rects);

  RunningPanel& panel_;
  PictureOptions options_;
  std::vector<const PlacedGauge*> shown_;
  std::vector<std::unique_ptr<Shown>> state_;  // one per gauge shown, in the same order
  Area area_;
  int origin_x_ = 0, origin_y_ = 0;  // the frame's top-left corner in device pixels of the whole panel
  int width_ = 1, height_ = 1;
  cairo_surface_t* background_ = nullptr;
  cairo_surface_t* frame_ = nullptr;
  bool frame_valid_ = false;
  uint64_t frame_version_ = 0;
  uint64_t arrangement_ = 0;  // the panel's arrangement the gauges shown were chosen from
  uint64_t whole_since_ = 0;  // the first version after which the history is complete
  std::deque<std::pair<uint64_t, std::vector<Rect>>> history_;
};

}  // namespace panel
