// The cabin altitude dial: the whole instrument in the background (dark
// surround, round dark dial in thousands of feet with small numerals, and a
// white needle painted at 0), and the same dial without the painted needle as
// the luminous face that covers it. Every pixel of the dial is painted in the
// face, so nothing of the painted needle shows through it.
#include <cmath>
#include <string>

#include "art/pack.h"
#include "cabin_altitude_tables.h"
#include "flight/single_needle_dial_art.h"

namespace {

using namespace cabin_altitude;
namespace dial_art = flight::single_needle_dial_art;

constexpr double DialRadius = 25;
constexpr double FaceRadius = 23.5;
constexpr double TickOuter = 23;
constexpr double MajorTickInner = 19.5;
constexpr double MinorTickInner = 21.2;
constexpr double NumeralOuter = 18.5;
constexpr double NumeralSize = 5.4;

constexpr uint32_t White = 0xF0F0F0;
constexpr uint32_t FaceRgb = 0x1C1C1E;

const art::NeedleStyle Needle{
    .length = 24,
    .hub_radius = 3.5,
    .shaft_width = 2,
    .tip_length = 21,
    .tip_width = 2.6,
    .hub_rgb = 0x343434,
    .shaft_rgb = 0x343434,
    .tip_rgb = White,
    .tail = 9,
};

void paint_dial(cairo_t* cr) {
  const auto rows = frame::calibration(CabinAltitudeScale);
  const art::DialScale scale(NeedlePosition, rows);
  const double cx = scale.cx(), cy = scale.cy();

  art::fill_shaded_disc(cr, cx, cy, DialRadius, 0x4A4C4E, 0x161718);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  // A tick every 1000 ft to 16000, every 5000 ft beyond.
  for (int ft = 0; ft <= 16000; ft += 1000) {
    const bool major = ft % 5000 == 0;
    scale.tick(cr, ft, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.3 : 0.8, White);
  }
  for (int ft = 20000; ft <= 50000; ft += 5000) {
    const bool major = ft % 10000 == 0;
    scale.tick(cr, ft, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.3 : 0.8, White);
  }
  static constexpr int Numerals[] = {0, 5, 10, 15, 20, 30, 40, 50};
  for (int thousands : Numerals)
    scale.numeral_inside(cr, thousands * 1000.0, NumeralOuter, std::to_string(thousands), NumeralSize, White);

  art::paint_text(cr, "CABIN", cx + 1, cy - 7, 4, 0xC8C8C8, art::SansBold);
  art::paint_text(cr, "ALT", cx + 1, cy + 8, 4, 0xC8C8C8, art::SansBold);
}

art::Image paint_background() {
  art::Canvas c(BackgroundSize.width, BackgroundSize.height);
  cairo_t* cr = c.cr();
  art::rounded_rectangle(cr, 0, 0, BackgroundSize.width, BackgroundSize.height, 4);
  art::fill_vertical_gradient(cr, 0, BackgroundSize.height, 0x34363A, 0x222326);
  paint_dial(cr);
  const auto rows = frame::calibration(CabinAltitudeScale);
  dial_art::paint_needle_at(cr, NeedlePosition, art::DialScale(NeedlePosition, rows).angle_deg(0), Needle);
  return c.finish();
}

art::Image paint_dial_face() {
  art::Canvas c(DialFaceSize.width, DialFaceSize.height);
  paint_dial(c.cr());
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  dial_art::add_dial_bitmaps(pack, DialBitmaps, paint_background(), paint_dial_face(),
                             dial_art::paint_needle_bitmap(NeedleSize, NeedlePivot, Needle));
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
