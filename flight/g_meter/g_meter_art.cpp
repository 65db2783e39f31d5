// The accelerometer: the right half of a round dial graduated in g, cream
// ticks and numerals 3 to 6 and a large white dot on the rim at the 6 g
// limit; the left half is key colour, so the panel shows through it. The
// needle is a grey hub with a pale khaki pointer.
#include <cmath>
#include <string>

#include "art/pack.h"
#include "flight/single_needle_dial_art.h"
#include "g_meter_tables.h"

namespace {

using namespace g_meter;
namespace dial_art = flight::single_needle_dial_art;

// The face stops at the bitmap's middle column: what lies left of it is not shown.
constexpr double HalfFaceLeft = 46;
constexpr double BezelRadius = 41.5;
constexpr double FaceRadius = 39;
constexpr double TickOuter = 38;
constexpr double MajorTickInner = 32.5;
constexpr double MinorTickInner = 35;
constexpr double NumeralOuter = 31;
constexpr double NumeralSize = 9;
constexpr double LimitDotRadius = 3;

constexpr uint32_t Cream = 0xEDE3C4;
constexpr uint32_t FaceRgb = 0x1A1A1A;
constexpr uint32_t White = 0xF8F8F8;

double units(double g) { return g * UnitsPerG; }

art::Image paint_dial_face() {
  art::Canvas c(DialFaceSize.width, DialFaceSize.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(LoadFactorScale);
  const art::DialScale scale(NeedlePosition, rows);
  const double cx = scale.cx(), cy = scale.cy();

  cairo_rectangle(cr, HalfFaceLeft, 0, DialFaceSize.width - HalfFaceLeft, DialFaceSize.height);
  cairo_clip(cr);

  art::fill_shaded_disc(cr, cx, cy, BezelRadius, 0x5C5C58, 0x222220);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  // A tick every quarter g, a long one on every whole g; only the right half
  // of the scale is on the face.
  for (int quarter = 0; quarter <= 24; ++quarter) {
    const bool major = quarter % 4 == 0;
    scale.tick(cr, units(quarter / 4.0), major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.8 : 1.0, Cream);
  }
  for (int g = 3; g <= 6; ++g) scale.numeral_inside(cr, units(g), NumeralOuter, std::to_string(g), NumeralSize, Cream);

  // The limit: a large white dot on the rim just below 3 o'clock.
  double x, y;
  scale.point(units(6), TickOuter - LimitDotRadius + 0.5, x, y);
  art::fill_circle(cr, x, y, LimitDotRadius, White);

  art::paint_text(cr, "G", cx + 17, cy + 17, 7, Cream, art::SansBold);
  return c.finish();
}

art::Image paint_needle() {
  const art::NeedleStyle style{
      .length = 32,
      .hub_radius = 4.5,
      .shaft_width = 2,
      .tip_length = 20,
      .tip_width = 3.2,
      .hub_rgb = 0x6E6E6E,
      .shaft_rgb = 0x7A7A7A,
      .tip_rgb = 0xA5A584,
  };
  return dial_art::paint_needle_bitmap(NeedleSize, NeedlePivot, style);
}

void paint(art::ResourcePack& pack) {
  dial_art::add_dial_bitmaps(pack, DialBitmaps, dial_art::black_background(BackgroundSize), paint_dial_face(),
                             paint_needle());
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
