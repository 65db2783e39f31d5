#include "lever_switch_art.h"

#include <cairo.h>

#include <cmath>

#include "art/canvas.h"
#include "art/paint.h"
#include "fuel_electrical/lever_switch.h"

namespace lever_switch {

namespace {

constexpr double Width = Background.width;
constexpr double Height = Background.height;

// The panel colour behind the gauge: the raised lever's edges, drawn over
// the swing space, blend into it.
constexpr uint32_t PanelRgb = 0x33383C;

constexpr uint32_t PlateTop = 0x6A655E;
constexpr uint32_t PlateBottom = 0x4A4641;
constexpr uint32_t PlateEdge = 0x9C968D;
constexpr uint32_t DarkRed = 0x6E1D1A;
constexpr uint32_t CornerRed = 0x581714;

// The collar the lever pivots in, at the top of the housing (rows 15 to 21).
constexpr double CollarX = 9.5, CollarY = 18.5, CollarRadius = 3.5;
// The lever's bright knob: lowered at rows 36 to 38, raised at rows 9 to 11,
// leaning a little to the right as it comes towards the eye.
constexpr double KnobRadius = 1.5;
constexpr double DownKnobX = 9.5, DownKnobY = 37.5;
constexpr double UpKnobX = 10.5, UpKnobY = 10.5;

void paint_housing(cairo_t* cr) {
  const double top = SwingRows;
  cairo_rectangle(cr, 0, top, Width, Height - top);
  art::fill_vertical_gradient(cr, top, Height, PlateTop, PlateBottom);
  // The plate's lighter edge along the right side.
  cairo_rectangle(cr, Width - 3, top, 3, Height - top);
  art::fill_vertical_gradient(cr, top, Height, PlateEdge, 0x7E7870);
  // The dark red block across the middle, and the lower left corner.
  cairo_rectangle(cr, 0, 22, Width - 3, 7);
  art::fill_vertical_gradient(cr, 22, 29, 0x7E2420, DarkRed);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 32);
  cairo_line_to(cr, 6, Height);
  cairo_line_to(cr, 0, Height);
  cairo_close_path(cr);
  art::set_colour(cr, CornerRed);
  cairo_fill(cr);
  // The collar: a light ring round the dark hole the lever comes out of.
  art::fill_shaded_disc(cr, CollarX, CollarY, CollarRadius, 0xF2EEE6, 0xA29C92);
  art::fill_circle(cr, CollarX, CollarY, 1.6, 0x2E2B28);
}

// A chrome shaft from the collar to the knob, thinning towards the knob.
void paint_lever(cairo_t* cr, double knob_x, double knob_y) {
  const double dx = knob_x - CollarX, dy = knob_y - CollarY;
  const double length = std::hypot(dx, dy);
  const double nx = -dy / length, ny = dx / length;  // across the shaft
  const double base = 1.4, end = 1.0;
  cairo_new_path(cr);
  cairo_move_to(cr, CollarX + nx * base, CollarY + ny * base);
  cairo_line_to(cr, knob_x + nx * end, knob_y + ny * end);
  cairo_line_to(cr, knob_x - nx * end, knob_y - ny * end);
  cairo_line_to(cr, CollarX - nx * base, CollarY - ny * base);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(CollarX + nx * base, CollarY + ny * base,
                                                   CollarX - nx * base, CollarY - ny * base);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.40, 0.40, 0.42);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.90, 0.90, 0.92);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.32, 0.32, 0.34);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  art::fill_shaded_disc(cr, knob_x, knob_y, KnobRadius, 0xFFFFFF, 0xD6D4CC);
}

art::Image paint(double knob_x, double knob_y) {
  art::Canvas c(Background.width, Background.height);
  paint_housing(c.cr());
  paint_lever(c.cr(), knob_x, knob_y);
  // Reduced once here, so that the palette bitmap holds exactly these pixels
  // and the mirrored pictures the same ones.
  return art::reduced_colours(c.finish(PanelRgb), 255);
}

}  // namespace

Pictures paint_generator_switch() { return {paint(DownKnobX, DownKnobY), paint(UpKnobX, UpKnobY)}; }

Pictures mirrored(const Pictures& pictures) {
  return {art::mirrored_left_right(pictures.lever_down), art::mirrored_left_right(pictures.lever_up)};
}

void add_pictures(art::ResourcePack& pack, const Pictures& pictures) {
  pack.add(resource::Background, pictures.lever_down, art::Depth::Palette8);
  pack.add(resource::LeverDown, pictures.lever_down, art::Depth::Palette8);
  pack.add(resource::LeverUp, pictures.lever_up, art::Depth::Palette8);
}

}  // namespace lever_switch
