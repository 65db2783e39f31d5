// The right fuel quantity dial: a dark round face with a light rim, white
// ticks and figures from empty at the lower left over the top to 300 at the
// lower right, a large R in the middle; the white needle with its ring hub,
// through which the R shows.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "fuel_right_dial.h"

namespace {

using namespace fuel_right;

constexpr uint32_t White = 0xF4F4F0;

// The face within x 1 to 70 and rows 0 to 71; the needle turns about a point
// a little above and left of its middle, and the scale is laid out about
// that point.
constexpr double FaceX = 36, FaceY = 36;
constexpr double RimOuter = 35.6;
constexpr double FaceRadius = 33.2;

constexpr double TickOuter = 29.5;
constexpr double MajorTickInner = 25;
constexpr double MinorTickInner = 27.2;
constexpr double NumeralRadius = 20.5;
constexpr double NumeralSize = 6.2;

art::Image paint_face() {
  art::Canvas c(Background.width, Background.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(FuelScale);
  const art::DialScale scale(NeedlePivotOnDial, rows);

  // The light rim and the dark face, both lit from the upper left.
  cairo_new_path(cr);
  cairo_arc(cr, FaceX, FaceY, RimOuter, 0, 2 * M_PI);
  cairo_pattern_t* rim = cairo_pattern_create_linear(FaceX - RimOuter * 0.7, FaceY - RimOuter * 0.7,
                                                     FaceX + RimOuter * 0.7, FaceY + RimOuter * 0.7);
  cairo_pattern_add_color_stop_rgb(rim, 0, 0.93, 0.92, 0.89);
  cairo_pattern_add_color_stop_rgb(rim, 1, 0.42, 0.41, 0.39);
  cairo_set_source(cr, rim);
  cairo_fill(cr);
  cairo_pattern_destroy(rim);
  art::fill_shaded_disc(cr, FaceX, FaceY, FaceRadius, 0x3E4042, 0x141516);

  // Ticks every 10, long ones every 50, figures every 50.
  for (int v = 0; v <= int(ScaleEnd); v += 10) {
    const bool major = v % 50 == 0;
    scale.tick(cr, v, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.5 : 0.8, White);
  }
  for (int v = 0; v <= int(ScaleEnd); v += 50) scale.numeral(cr, v, NumeralRadius, std::to_string(v), NumeralSize, White, art::SansBold);

  // The side's letter, and what the dial reads in.
  art::paint_text(cr, "R", 35.5, 33.8, 13.5, White, art::SansBold);
  art::paint_text(cr, "FUEL", 35.5, 24.2, 4.6, White, art::Sans);
  art::paint_text(cr, "US GAL", 35.5, 44.6, 4.2, White, art::Sans);
  return c.finish();
}

// Pointing right from the pivot: a ring round the pivot, a short grey neck,
// the white pointer from x 14 to 35 over rows 4 to 7.
art::Image paint_needle() {
  art::Canvas c(NeedleBitmap.width, NeedleBitmap.height);
  cairo_t* cr = c.cr();
  const double px = NeedlePivotInBitmap.x, py = NeedlePivotInBitmap.y;
  cairo_new_path(cr);
  cairo_arc(cr, px, py, 5.8, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, px, py, 4.3, 2 * M_PI, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  art::set_colour(cr, 0xE6E6E2);
  cairo_fill(cr);
  cairo_rectangle(cr, 11.6, py - 1, 2.6, 2);
  art::set_colour(cr, 0xA8A8A4);
  cairo_fill(cr);
  art::fill_pointer(cr, py, 14, 34, 36, 2, White);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image nothing(Background.width, Background.height);
  pack.add(resource::Background, nothing, art::Depth::Rgb24);
  pack.add(resource::DialFace, paint_face(), art::Depth::Rgb24);
  pack.add(resource::Needle, paint_needle(), art::Depth::Rgb24);
  pack.add(resource::Overlay, nothing, art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
