// The drum-and-pointer altimeter: a square grey-brown bezel around a black
// dial numbered 0 to 9 (hundreds of feet), windows for the digit drums and the
// barometric setting, the knob at the lower left, the white pointer, and the
// amber digit strips that roll behind the drum windows.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "baro_altimeter_tables.h"

namespace {

using namespace baro_altimeter;

constexpr int Size = 104;
constexpr double DialRadius = 42;
constexpr double TickOuter = 41;
constexpr double MajorTickInner = 37.5;
constexpr double MinorTickInner = 39.3;
constexpr double NumeralOuter = 36.2;
constexpr double NumeralSize = 8.8;

constexpr uint32_t White = 0xF0F0EA;
constexpr uint32_t DialRgb = 0x161616;
constexpr uint32_t WindowRgb = 0x0C0C0C;
constexpr uint32_t WindowFrameRgb = 0x3A3A3A;
constexpr uint32_t DrumRgb = 0x24121A;  // the near-black of the drums

void paint_window(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  art::set_colour(cr, WindowRgb);
  cairo_fill_preserve(cr);
  art::set_colour(cr, WindowFrameRgb);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The dial face: ticks, numerals, label and windows, without the dial's black
// ground. The background paints it over the bezel; the luminous face icon is
// the same painting on its own.
void paint_face(cairo_t* cr) {
  const auto rows = frame::calibration(HundredsScale);
  const art::DialScale scale(DialCentre, rows);

  // A tick every 20 feet, a long one on every hundred.
  for (int ft = 0; ft < 1000; ft += 20) {
    const bool major = ft % 100 == 0;
    scale.tick(cr, ft, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.8 : 0.9, White);
  }
  for (int digit = 0; digit <= 9; ++digit)
    scale.numeral_inside(cr, digit * 100.0, NumeralOuter, std::to_string(digit), NumeralSize, White);
  art::paint_text(cr, "ALT", DialCentre.x, 27, 5.5, White, art::SansBold);

  // Windows a pixel larger than what shows through them: the two single-digit
  // drums left of centre, the hundreds drum upper right, the setting lower right.
  paint_window(cr, 26, 41, 25, 15);
  paint_window(cr, 57, 43, 25, 14);
  paint_window(cr, 53, 57, 28, 11);
}

void paint_knob(cairo_t* cr, double cx, double cy, double r) {
  art::fill_shaded_disc(cr, cx, cy, r, 0x8A847C, 0x2C2824);
  // Knurling round the edge.
  for (int i = 0; i < 24; ++i) {
    const double a = i * M_PI / 12;
    cairo_move_to(cr, cx + std::cos(a) * (r - 2.2), cy + std::sin(a) * (r - 2.2));
    cairo_line_to(cr, cx + std::cos(a) * (r - 0.3), cy + std::sin(a) * (r - 0.3));
  }
  art::set_colour(cr, 0x1E1B18);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  art::fill_shaded_disc(cr, cx, cy, r * 0.45, 0x9C968E, 0x4A453F);
}

void paint_lever(cairo_t* cr) {
  // A small white lever in the lower right corner, pivot low, arm up and left.
  cairo_new_path(cr);
  cairo_move_to(cr, 96, 97);
  cairo_line_to(cr, 88, 87);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 3);
  art::set_colour(cr, White);
  cairo_stroke(cr);
  art::fill_circle(cr, 96, 97, 3.2, 0xDADAD4);
}

art::Image paint_background() {
  art::Canvas c(Size, Size);
  cairo_t* cr = c.cr();
  art::rounded_rectangle(cr, 0, 0, Size, Size, 5);
  art::fill_vertical_gradient(cr, 0, Size, 0x4A4138, 0x2C2621);
  art::paint_screw(cr, 7, 7, 3.2);
  art::paint_screw(cr, Size - 7, 7, 3.2);

  const double cx = DialCentre.x, cy = DialCentre.y;
  art::fill_shaded_disc(cr, cx, cy, DialRadius + 2.5, 0x5A524A, 0x1A1714);
  art::fill_circle(cr, cx, cy, DialRadius, DialRgb);
  paint_face(cr);

  paint_knob(cr, 10.5, 88, 9);
  paint_lever(cr);
  return c.finish();
}

art::Image paint_dial_face() {
  art::Canvas c(Size, Size);
  paint_face(c.cr());
  return c.finish(DialRgb);
}

art::Image paint_needle() {
  art::Canvas c(43, 12);
  const art::NeedleStyle style{
      .length = 36,
      .hub_radius = 5.6,
      .shaft_width = 1.6,
      .tip_length = 17,
      .tip_width = 3.6,
      .hub_rgb = 0x6A6A6A,
      .shaft_rgb = White,
      .tip_rgb = White,
  };
  art::paint_needle(c.cr(), 6, 6, style);
  return c.finish();
}

// A digit strip: one cell per digit, each figure centred in what shows of the
// window when the drum stands at that digit. The hundreds figures stand less
// than 12 pixels apart in a 15-pixel window; centred in its 13 uncovered rows
// and kept small, a figure leaves the row above the window clear (a scaled
// drawing filters across it) and its lower neighbour falls under the
// barometric window. `text_x` centres the figures across the
// strip; `label` gives each cell's text.
art::Image paint_strip(const DrumGeometry& drum, double text_x, double size, std::string (*label)(int digit)) {
  art::Canvas c(drum.strip_width, drum.strip_height);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, drum.strip_width, drum.strip_height);
  art::set_colour(cr, DrumRgb);
  cairo_fill(cr);
  for (int digit = 0; digit <= 9; ++digit) {
    const double centre_y = drum_offset(drum, digit) + drum.visible_height / 2.0;
    art::paint_text(cr, label(digit), text_x, centre_y, size, AmberRgb, art::SansBold);
  }
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(BackgroundBitmap, paint_background(), art::Depth::Rgb24);
  pack.add(BarometricDialBitmap, paint_dial_face(), art::Depth::Rgb24);
  pack.add(HundredsNeedleBitmap, paint_needle(), art::Depth::Rgb24);

  // The thousands drum overlaps the right 3 pixels of the ten-thousands
  // window, so the ten-thousands figures are centred on what stays visible.
  pack.add(TenThousandsDrumBitmap,
           paint_strip(DigitDrum, 5.0, 11, [](int digit) { return digit == 0 ? std::string() : std::to_string(digit); }),
           art::Depth::Rgb24);
  pack.add(ThousandsDrumBitmap, paint_strip(DigitDrum, 6.5, 11, [](int digit) { return std::to_string(digit); }),
           art::Depth::Rgb24);
  pack.add(HundredsDrumBitmap, paint_strip(HundredsDrum, 11.5, 9, [](int digit) { return std::to_string(digit) + "00"; }),
           art::Depth::Rgb24);

  const art::Image digit_window(DigitDrum.strip_width, DigitDrum.window_height, 0x010101);
  pack.add(TenThousandsDrumBitmap + frame::MovingImageMaskOffset, digit_window, art::Depth::Rgb24);
  pack.add(ThousandsDrumBitmap + frame::MovingImageMaskOffset, digit_window, art::Depth::Rgb24);
  pack.add(HundredsDrumBitmap + frame::MovingImageMaskOffset, art::Image(HundredsDrum.strip_width, HundredsDrum.window_height, 0x010101), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
