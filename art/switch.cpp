/*
 * Paints one state of a lever switch from back to front: plate, screws, bezel, nut, then the
 * levers with their tips. Sizes derive mainly from the bitmap's shorter side, with minimums for
 * small bitmaps, while lever length follows the height. The two states differ only in the
 * direction of the levers, so bitmaps painted with the same size and style match everywhere else.
 */
#include "switch.h"

#include <algorithm>
#include <cmath>

#include "paint.h"

namespace art {

void paint_toggle_switch(cairo_t* cr, int width, int height, const ToggleStyle& s, bool up) {
  const double w = width, h = height;
  rounded_rectangle(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) * 0.12);
  fill_vertical_gradient(cr, 0, h, s.plate_top, s.plate_bottom);
  // The gradient fill used up the path, so it is built again for the outline. The half-pixel inset
  // puts the one-pixel line squarely on whole pixels.
  rounded_rectangle(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) * 0.12);
  set_colour(cr, 0x151517);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (s.screws && w >= 24 && h >= 24) {
    double r = std::max(1.5, std::min(w, h) * 0.05);
    paint_screw(cr, r + 2, r + 2, r);
    paint_screw(cr, w - r - 2, h - r - 2, r);
  }

  const double cx = w / 2, cy = h / 2;
  const double span = (s.tips - 1) * s.tip_spacing;
  // Half the distance between the outer levers is added so that the bezel grows with the row.
  // Three tips at a spacing of 8 span 16 and widen the radius by 8.
  const double bezel = std::max(4.0, std::min(w, h) * 0.2) + span / 2;
  // Bezel: a knurled ring around the lever's nut.
  fill_shaded_disc(cr, cx, cy, bezel + 1.5, 0x9A9C9E, 0x3C3D40);
  fill_shaded_disc(cr, cx, cy, bezel, 0x6E7073, 0x2A2B2D);
  cairo_new_path(cr);
  for (int i = 0; i < 6; ++i) {
    double a = M_PI / 6 + i * M_PI / 3;
    double x = cx + bezel * 0.65 * std::cos(a), y = cy + bezel * 0.65 * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  set_colour(cr, 0x8C8E90);
  // Keeps the hexagon's path so that the stroke can outline the same shape.
  cairo_fill_preserve(cr);
  set_colour(cr, 0x2C2D2F);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  // Levers: a tapering chrome shaft from the nut to the tip; the far end is
  // foreshortened and bright, the shadow falls below.
  const double dir = up ? -1.0 : 1.0;
  // In a bitmap 60 high the default 0.36 gives 21.6, so a raised tip lies at y = 30 - 21.6 = 8.4.
  const double length = h * s.lever_length;
  for (int i = 0; i < s.tips; ++i) {
    double x = cx - span / 2 + i * s.tip_spacing;
    double tip_y = cy + dir * length;
    cairo_new_path(cr);
    cairo_move_to(cr, x - 2.2, cy);
    cairo_line_to(cr, x - s.tip_radius * 0.55, tip_y);
    cairo_line_to(cr, x + s.tip_radius * 0.55, tip_y);
    cairo_line_to(cr, x + 2.2, cy);
    cairo_close_path(cr);
    // The gradient runs across the lever, with its bright stop just left of the middle, which
    // makes the flat shape look round.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - 2.2, 0, x + 2.2, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.36, 0.38);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.92, 0.93, 0.94);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.30, 0.31, 0.33);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    fill_circle(cr, x + 0.8, tip_y + 1.2, s.tip_radius, 0x111112);  // shadow
    fill_shaded_disc(cr, x, tip_y, s.tip_radius, 0xFFFFFF, s.tip_rgb);
  }
}

}  // namespace art
