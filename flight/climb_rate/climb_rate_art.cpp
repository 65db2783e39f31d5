// The vertical speed indicator: a round dial in thousands of feet per minute
// with 0 at 9 o'clock, climbs 1, 2, 4 and 6 clockwise over the top to 3
// o'clock and descents 1, 2 and 4 counter-clockwise under the bottom, dense
// ticks near 0, and a climb label above the centre. The needle has a dark
// tail and hub and a long white pointer.
#include <cmath>
#include <string>

#include "art/pack.h"
#include "climb_rate_tables.h"
#include "flight/single_needle_dial_art.h"

namespace {

using namespace climb_rate;
namespace dial_art = flight::single_needle_dial_art;

constexpr double BezelRadius = 47;
constexpr double FaceRadius = 44.5;
constexpr double TickOuter = 44;
constexpr double MajorTickInner = 37;
constexpr double MinorTickInner = 40.5;
constexpr double NumeralOuter = 35.5;
constexpr double NumeralSize = 10;

constexpr uint32_t White = 0xF2F2F2;
constexpr uint32_t FaceRgb = 0x1A1A1A;

// The dial's figures (thousands of feet per minute, climbs positive) at the
// host values the scale's rows put under them; between them the figures run
// evenly.
struct Figure {
  double thousands;
  double host_value;
};
constexpr Figure Figures[] = {{0, 0}, {1, 1200}, {2, 2500}, {4, 5000}, {6, 7000}};

double host_value(double thousands) {
  const double magnitude = std::abs(thousands);
  for (size_t i = 0; i + 1 < std::size(Figures); ++i) {
    const Figure& a = Figures[i];
    const Figure& b = Figures[i + 1];
    if (magnitude <= b.thousands) {
      const double v = a.host_value + (magnitude - a.thousands) / (b.thousands - a.thousands) * (b.host_value - a.host_value);
      return thousands < 0 ? -v : v;
    }
  }
  return thousands < 0 ? -Figures[std::size(Figures) - 1].host_value : Figures[std::size(Figures) - 1].host_value;
}

art::Image paint_dial_face() {
  art::Canvas c(DialFaceSize.width, DialFaceSize.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(VerticalSpeedScale);
  const art::DialScale scale(NeedlePosition, rows);
  const double cx = scale.cx(), cy = scale.cy();

  art::fill_shaded_disc(cr, cx, cy, BezelRadius, 0x5A5C5E, 0x1C1D1E);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  // Climbs and descents alike: every 100 ft/min to 1000, every 500 to 2000,
  // every 1000 to 6000.
  for (int sign : {1, -1}) {
    for (int hundreds = 1; hundreds < 10; ++hundreds)
      scale.tick(cr, host_value(sign * hundreds / 10.0), hundreds == 5 ? MajorTickInner + 2 : MinorTickInner, TickOuter,
                 0.9, White);
    scale.tick(cr, host_value(sign * 1.5), MinorTickInner, TickOuter, 1.2, White);
    for (int thousands = 1; thousands <= 6; ++thousands)
      scale.tick(cr, host_value(sign * thousands), MajorTickInner, TickOuter, 1.8, White);
  }
  scale.tick(cr, 0, MajorTickInner - 2, TickOuter, 2.2, White);

  scale.numeral_inside(cr, 0, NumeralOuter, "0", NumeralSize, White);
  for (int thousands : {1, 2, 4, 6})
    scale.numeral_inside(cr, host_value(thousands), NumeralOuter, std::to_string(thousands), NumeralSize, White);
  for (int thousands : {1, 2, 4})
    scale.numeral_inside(cr, host_value(-thousands), NumeralOuter, std::to_string(thousands), NumeralSize, White);

  // The climb label with an arrow pointing up, right of the top, where the
  // needle stands only in steep climbs.
  art::paint_text(cr, "UP", cx + 7, cy - 16, 7, White, art::SansBold);
  cairo_new_path(cr);
  cairo_move_to(cr, cx + 15.5, cy - 20);
  cairo_line_to(cr, cx + 12.5, cy - 14);
  cairo_line_to(cr, cx + 18.5, cy - 14);
  cairo_close_path(cr);
  art::set_colour(cr, White);
  cairo_fill(cr);
  return c.finish();
}

art::Image paint_needle() {
  const double reach = NeedleSize.width - NeedlePivot.x;
  const art::NeedleStyle style{
      .length = reach,
      .hub_radius = 4.5,
      .shaft_width = 3,
      .tip_length = reach - 4,  // the white pointer from 28 pixels on
      .tip_width = 3,
      .hub_rgb = 0x3A3A3A,
      .shaft_rgb = 0x3A3A3A,
      .tip_rgb = White,
      .tail = double(NeedlePivot.x),
  };
  return dial_art::paint_needle_bitmap(NeedleSize, NeedlePivot, style);
}

void paint(art::ResourcePack& pack) {
  dial_art::add_dial_bitmaps(pack, DialBitmaps, dial_art::black_background(BackgroundSize), paint_dial_face(),
                             paint_needle());
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
