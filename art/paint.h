// Painting helpers shared by every module's bitmap sources.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>

#include "frame/element.h"
#include "host/evaluate/calibration.h"

namespace art {

void set_colour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r);
void fill_circle(cairo_t* cr, double cx, double cy, double r, uint32_t rgb);
void stroke_circle(cairo_t* cr, double cx, double cy, double r, double width, uint32_t rgb);
// A vertical gradient from `top` to `bottom` filling the current path.
void fill_vertical_gradient(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom);
// A radial gradient disc, lit from the upper left: a knob, a lamp glass or a hub.
void fill_shaded_disc(cairo_t* cr, double cx, double cy, double r, uint32_t light, uint32_t dark);
// A slotted screw head.
void paint_screw(cairo_t* cr, double cx, double cy, double r);

struct Font {
  const char* face = "Liberation Sans";
  bool bold = false;
};
inline constexpr Font Sans{"Liberation Sans", false};
inline constexpr Font SansBold{"Liberation Sans", true};
inline constexpr Font Mono{"Liberation Mono", false};
inline constexpr Font MonoBold{"Liberation Mono", true};

// Text centred on (cx, cy); size is the em size in pixels.
void paint_text(cairo_t* cr, const std::string& text, double cx, double cy, double size, uint32_t rgb, Font font = Sans);
double text_width(cairo_t* cr, const std::string& text, double size, Font font = Sans);

// A dial scale: ticks, numerals and bands placed through the same
// calibration rows that turn the dial's needle.
class DialScale {
 public:
  DialScale(frame::Point centre, std::span<const frame::NonlinearityTable> rows);
  double angle_deg(double value) const { return calibration_.angle_for(value); }
  // The point at `radius` from the centre in the direction of `value`.
  void point(double value, double radius, double& x, double& y) const;
  void tick(cairo_t* cr, double value, double r_inner, double r_outer, double width, uint32_t rgb) const;
  void numeral(cairo_t* cr, double value, double radius, const std::string& text, double size, uint32_t rgb,
               Font font = Sans) const;
  // A numeral in the value's direction whose ink keeps within `outer_radius`
  // of the centre, so that wide and narrow figures keep one margin to the ticks.
  void numeral_inside(cairo_t* cr, double value, double outer_radius, const std::string& text, double size,
                      uint32_t rgb, Font font = SansBold) const;
  // An annular band from value v0 to v1 (following the scale clockwise).
  void band(cairo_t* cr, double v0, double v1, double r_inner, double r_outer, uint32_t rgb) const;
  double cx() const { return cx_; }
  double cy() const { return cy_; }

 private:
  panel::Calibration calibration_;
  double cx_, cy_;
};

// A straight tick from r_inner to r_outer at `angle_deg` clockwise from
// straight up about (cx, cy), with square ends.
void paint_radial_tick(cairo_t* cr, double cx, double cy, double angle_deg, double r_inner, double r_outer,
                       double width, uint32_t rgb);

// A needle's pointer in a bitmap that points right: a bar of `half_width`
// either side of the pivot's row from x `root` to x `shoulder`, tapering to
// its point on that row at x `tip`, so that the needle points exactly along
// the direction the host turns it to.
void fill_pointer(cairo_t* cr, double pivot_y, double root, double shoulder, double tip, double half_width,
                  uint32_t rgb);

// A needle bitmap pointing right from its pivot (the host turns it). The
// pivot is (pivot_x, pivot_y) in the bitmap; the tip lies at `length` pixels.
struct NeedleStyle {
  double length;
  double hub_radius;
  double shaft_width;
  double tip_length;  // the pointer part at the outer end
  double tip_width;
  uint32_t hub_rgb;
  uint32_t shaft_rgb;
  uint32_t tip_rgb;
  double tail = 0;  // a counterweight behind the pivot
};
void paint_needle(cairo_t* cr, double pivot_x, double pivot_y, const NeedleStyle& style);

}  // namespace art
