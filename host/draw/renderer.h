// Draws a gauge's display state with Cairo. Every bitmap is converted once
// to premultiplied ARGB at the display scale (the key colour transparent
// where the element asks for it, tinted for the lighting), so a frame only
// composites prepared surfaces.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/draw/lighting.h"
#include "host/draw/text_grid.h"
#include "host/evaluate/display.h"
#include "host/load/module_file.h"

namespace panel {

class GaugeRenderer {
 public:
  // `scale` is device pixels per background pixel.
  GaugeRenderer(const ModuleRecord& module, double scale);
  ~GaugeRenderer();
  GaugeRenderer(const GaugeRenderer&) = delete;
  GaugeRenderer& operator=(const GaugeRenderer&) = delete;

  double scale() const { return scale_; }
  int width_px() const;
  int height_px() const;

  // Draws the gauge with its top-left corner at the current origin of `cr`,
  // whose user space is device pixels. Kinds, bitmaps and places come from
  // the module's descriptions; of the display only values within what
  // drawing takes are drawn (an icon state within its count, a finite
  // angle, a text within its declared length).
  void draw(cairo_t* cr, const std::vector<ElementDisplay>& display, Lighting lighting);
  // Draws elements [first, last) only, and of those only the ones whose
  // bounds (element_boxes) meet `only` when it is given: a rectangle a
  // picture draws again. `only` and `origin` are in device pixels of the
  // target, `origin` the gauge's top-left corner there (the translation of
  // `cr`). What the skipped elements leave behind for later ones (a string's
  // box) is kept, so the rest draw as they would in a full draw.
  struct Span {
    size_t first = 0;
    size_t last = SIZE_MAX;
  };
  void draw(cairo_t* cr, const std::vector<ElementDisplay>& display, Lighting lighting, Span span,
            const cairo_rectangle_int_t* only = nullptr, double origin_x = 0, double origin_y = 0);

  // The device pixels an element with this display may touch when drawn
  // with the gauge's top-left corner at (origin_x, origin_y): a few boxes
  // (a needle's, along its length), rounded out and widened by what
  // filtering may reach. Nothing for an element that draws nothing.
  void element_boxes(size_t element, const ElementDisplay& display, double origin_x, double origin_y,
                     std::vector<cairo_rectangle_int_t>& out) const;
  // Whether the element draws a turned bitmap (a needle at an angle).
  bool turns(size_t element, const ElementDisplay& display) const;
  // Whether the element fills a box of its own and draws within it (a string).
  bool fills_box(size_t element) const;
  // Whether two displays of an element draw the same pixels.
  bool draws_alike(size_t element, const ElementDisplay& a, const ElementDisplay& b) const;
  // How many leading elements never change what they draw by themselves
  // (static images): a picture composes them once, over what lies under
  // the gauge, and redraws only from there.
  size_t unchanging_elements() const;

 private:
  enum class Tint { Day, NightPanel, NightLuminous };
  cairo_surface_t* prepared(int32_t id, bool transparent, Tint tint);
  // The bitmap `step` ids after `id`, or null when there is none.
  cairo_surface_t* resource_plus(int32_t id, int64_t step, bool transparent, Tint tint);
  struct Font {
    cairo_font_face_t* face = nullptr;
    FontMetrics metrics;
  };
  const Font& font(const char* face, uint32_t weight);
  Tint tint_for(uint32_t image_flags, Lighting lighting) const;
  // The size a bitmap is prepared at, in device pixels; false when the module has none of that id.
  bool prepared_size(int64_t id, int& w, int& h) const;
  void retint(Lighting lighting);
  struct Box {
    double x, y, w, h;  // device pixels
  };
  void draw_string(cairo_t* cr, const ElementDescription& e, const ElementDisplay& d, Lighting lighting,
                   std::vector<Box>& earlier_boxes);

  const ModuleRecord& module_;
  double scale_;
  std::map<std::tuple<int32_t, bool, Tint>, cairo_surface_t*> surfaces_;
  Lighting lighting_;  // the lighting the NightPanel and NightLuminous surfaces were made for
  std::map<std::pair<std::string, bool>, Font> fonts_;
  cairo_font_options_t* font_options_;
};

// A whole gauge as a picture: drawn over `backdrop` (0xRRGGBB, or transparent
// when negative; darkened at night like the panel around it), written to a
// PNG file. Returns false and says why on failure.
bool write_gauge_png(const ModuleRecord& module, const std::vector<ElementDisplay>& display, double scale, Lighting lighting,
                     int64_t backdrop, const std::string& path, std::string& error);

}  // namespace panel
