/*
 * Draws the shapes, text, dial markings and needles that gauge bitmaps are made of, on a Cairo
 * context the caller owns. Most helpers start a new path, set their own source and consume the
 * path, while the rounded rectangle only adds a path and the vertical gradient only fills one, so
 * those two are used together. Dial markings turn a value into an angle through the calibration
 * and then share the same polar arithmetic. Source colour, line width and font stay changed on the
 * context afterwards.
 */
#include "paint.h"

#include <cmath>

namespace art {

namespace {
double r_of(uint32_t c) { return ((c >> 16) & 0xFF) / 255.0; }
double g_of(uint32_t c) { return ((c >> 8) & 0xFF) / 255.0; }
double b_of(uint32_t c) { return (c & 0xFF) / 255.0; }
void add_stop(cairo_pattern_t* p, double at, uint32_t c) { cairo_pattern_add_color_stop_rgb(p, at, r_of(c), g_of(c), b_of(c)); }
}  // namespace

void set_colour(cairo_t* cr, uint32_t rgb, double alpha) { cairo_set_source_rgba(cr, r_of(rgb), g_of(rgb), b_of(rgb), alpha); }

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, beyond which the corner arcs would overlap.
  r = std::min(r, std::min(w, h) / 2);
  // Starts a fresh sub-path so that no line is drawn from an earlier current point to the first
  // corner. Earlier sub-paths are kept, and the caller fills or strokes the result.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fill_circle(cairo_t* cr, double cx, double cy, double r, uint32_t rgb) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set_colour(cr, rgb);
  cairo_fill(cr);
}

void stroke_circle(cairo_t* cr, double cx, double cy, double r, double width, uint32_t rgb) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  set_colour(cr, rgb);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The fill consumes the path, so a caller that also wants an outline must build the shape again.
void fill_vertical_gradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  add_stop(p, 0, top);
  add_stop(p, 1, bottom);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void fill_shaded_disc(cairo_t* cr, double cx, double cy, double r, uint32_t light, uint32_t dark) {
  // The highlight circle sits up and to the left, wholly inside the disc: at r = 10 its centre is
  // about 4.95 from the middle and its radius is 1, so it reaches 5.95.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
  add_stop(p, 0, light);
  add_stop(p, 1, dark);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void paint_screw(cairo_t* cr, double cx, double cy, double r) {
  fill_shaded_disc(cr, cx, cy, r, 0xB8B8B0, 0x3A3A36);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r * 0.7, cy + r * 0.25);
  cairo_line_to(cr, cx + r * 0.7, cy - r * 0.25);
  set_colour(cr, 0x202020);
  cairo_set_line_width(cr, std::max(0.8, r * 0.3));
  cairo_stroke(cr);
}

static void select_font(cairo_t* cr, double size, Font font) {
  cairo_select_font_face(cr, font.face, CAIRO_FONT_SLANT_NORMAL, font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text, double size, Font font) {
  select_font(cr, size, font);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // The advance includes the blank space beside the glyphs, so it can differ from the ink width on
  // which paint_text centres.
  return e.x_advance;
}

void paint_text(cairo_t* cr, const std::string& text, double cx, double cy, double size, uint32_t rgb, Font font) {
  select_font(cr, size, font);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // Centre on the ink horizontally and on the cap height vertically, so that
  // digits of one size line up whatever their shapes.
  double cap = fe.ascent * 0.72;
  // Cairo places text by its origin on the baseline. With a bearing of 1, an ink width of 8 and cx
  // = 20 the origin is 15, and the ink runs from 16 to 24. As y grows downwards, the baseline lies
  // half a cap height below cy.
  cairo_move_to(cr, cx - e.x_bearing - e.width / 2, cy + cap / 2);
  set_colour(cr, rgb);
  cairo_show_text(cr, text.c_str());
  // Showing text leaves a current point behind, which the next path would otherwise start from.
  cairo_new_path(cr);
}

DialScale::DialScale(frame::Point centre, std::span<const frame::NonlinearityTable> rows)
    : calibration_(centre, rows), cx_(centre.x), cy_(centre.y) {}

// Angles run clockwise from straight up, hence sine for x and a subtracted cosine for y: 90
// degrees gives (cx + radius, cy).
void DialScale::point(double value, double radius, double& x, double& y) const {
  double a = angle_deg(value) * M_PI / 180.0;
  x = cx_ + radius * std::sin(a);
  y = cy_ - radius * std::cos(a);
}

void DialScale::tick(cairo_t* cr, double value, double r_inner, double r_outer, double width, uint32_t rgb) const {
  paint_radial_tick(cr, cx_, cy_, angle_deg(value), r_inner, r_outer, width, rgb);
}

void DialScale::numeral(cairo_t* cr, double value, double radius, const std::string& text, double size, uint32_t rgb,
                        Font font) const {
  double x, y;
  point(value, radius, x, y);
  paint_text(cr, text, x, y, size, rgb, font);
}

void DialScale::numeral_inside(cairo_t* cr, double value, double outer_radius, const std::string& text, double size,
                               uint32_t rgb, Font font) const {
  const double a = angle_deg(value) * M_PI / 180.0;
  const double half_w = text_width(cr, text, size, font) / 2;
  const double half_h = size * 0.36;
  // How far the text's box extends from its centre along the radius. With half_w = 6 and size 10
  // (half_h = 3.6), it is 3.6 straight up and 6 at 90 degrees, and the centre moves inwards by
  // that much.
  const double reach = std::abs(std::sin(a)) * half_w + std::abs(std::cos(a)) * half_h;
  numeral(cr, value, outer_radius - reach, text, size, rgb, font);
}

void DialScale::band(cairo_t* cr, double v0, double v1, double r_inner, double r_outer, uint32_t rgb) const {
  // Cairo measures angles from the positive x axis, so a quarter turn is taken off the dial's
  // angle from straight up.
  double a0 = (angle_deg(v0) - 90.0) * M_PI / 180.0;
  double a1 = (angle_deg(v1) - 90.0) * M_PI / 180.0;
  // On a scale whose angles fall as values rise the ends arrive reversed. Without the swap
  // cairo_arc would add a full turn to the end angle and paint the rest of the ring instead.
  if (a1 < a0) std::swap(a0, a1);
  cairo_new_path(cr);
  cairo_arc(cr, cx_, cy_, r_outer, a0, a1);
  // The inner edge runs backwards so that the outline encloses only the ring between the two
  // radii.
  cairo_arc_negative(cr, cx_, cy_, r_inner, a1, a0);
  cairo_close_path(cr);
  set_colour(cr, rgb);
  cairo_fill(cr);
}

void paint_radial_tick(cairo_t* cr, double cx, double cy, double angle_deg, double r_inner, double r_outer,
                       double width, uint32_t rgb) {
  const double a = angle_deg * M_PI / 180.0;
  cairo_new_path(cr);
  cairo_move_to(cr, cx + r_inner * std::sin(a), cy - r_inner * std::cos(a));
  cairo_line_to(cr, cx + r_outer * std::sin(a), cy - r_outer * std::cos(a));
  set_colour(cr, rgb);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

void fill_pointer(cairo_t* cr, double pivot_y, double root, double shoulder, double tip, double half_width,
                  uint32_t rgb) {
  cairo_new_path(cr);
  cairo_move_to(cr, root, pivot_y - half_width);
  cairo_line_to(cr, shoulder, pivot_y - half_width);
  cairo_line_to(cr, tip, pivot_y);
  cairo_line_to(cr, shoulder, pivot_y + half_width);
  cairo_line_to(cr, root, pivot_y + half_width);
  cairo_close_path(cr);
  set_colour(cr, rgb);
  cairo_fill(cr);
}

void paint_needle(cairo_t* cr, double px, double py, const NeedleStyle& s) {
  double shaft_end = s.length - s.tip_length;
  cairo_new_path(cr);
  cairo_move_to(cr, px - s.tail, py - s.shaft_width / 2);
  cairo_line_to(cr, px + shaft_end, py - s.shaft_width / 2);
  cairo_line_to(cr, px + shaft_end, py + s.shaft_width / 2);
  cairo_line_to(cr, px - s.tail, py + s.shaft_width / 2);
  cairo_close_path(cr);
  set_colour(cr, s.shaft_rgb);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, px + shaft_end, py - s.tip_width / 2);
  // The tip is slightly blunt: one pixel short of the end it is still up to half a pixel thick on
  // either side of the axis, or a quarter of tip_width if that is less.
  cairo_line_to(cr, px + s.length - 1.0, py - std::min(0.5, s.tip_width / 4));
  cairo_line_to(cr, px + s.length, py);
  cairo_line_to(cr, px + s.length - 1.0, py + std::min(0.5, s.tip_width / 4));
  cairo_line_to(cr, px + shaft_end, py + s.tip_width / 2);
  cairo_close_path(cr);
  set_colour(cr, s.tip_rgb);
  cairo_fill(cr);
  // Painted last so that the hub covers the shaft at the pivot. The OR sets one bit in each
  // channel for the highlight, turning 0x101010 into 0x303030; a channel that already has the bit
  // stays as it is.
  if (s.hub_radius > 0) fill_shaded_disc(cr, px, py, s.hub_radius, s.hub_rgb | 0x202020, s.hub_rgb);
}

}  // namespace art
