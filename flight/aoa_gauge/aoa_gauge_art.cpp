// The angle-of-attack dial: a round dial graduated in angle-of-attack units,
// 0 at the lower left and 1.0 near the top, so that the needle swings
// counter-clockwise as the angle grows; past 1.0 a yellow then red band at the
// top left; the label AOA below the centre. The needle is a grey hub with a
// white pointer.
#include <cmath>
#include <cstdio>
#include <string>

#include "aoa_gauge_tables.h"
#include "art/pack.h"
#include "flight/single_needle_dial_art.h"

namespace {

using namespace aoa_gauge;
namespace dial_art = flight::single_needle_dial_art;

static_assert(BackgroundSize.width == dial_art::SharedBlackBackground.width &&
              BackgroundSize.height == dial_art::SharedBlackBackground.height);

constexpr double BezelRadius = 32.5;
constexpr double FaceRadius = 30;
constexpr double TickOuter = 29.5;
constexpr double MajorTickInner = 24.5;
constexpr double MinorTickInner = 27;
constexpr double BandInner = 26.5;
constexpr double NumeralOuter = 23.5;
constexpr double NumeralSize = 6.6;

// The warning band past 1.0: yellow to 1.4 units, red on to the scale's end.
constexpr double CautionUnits = 1.4;

constexpr uint32_t White = 0xF2F2F2;
constexpr uint32_t FaceRgb = 0x1A1A1A;
constexpr uint32_t Yellow = 0xE8C020;
constexpr uint32_t Red = 0xD02820;

art::Image paint_dial_face() {
  art::Canvas c(DialFaceSize.width, DialFaceSize.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(AngleOfAttackScale);
  const art::DialScale scale(NeedlePosition, rows);
  const double cx = scale.cx(), cy = scale.cy();

  art::fill_shaded_disc(cr, cx, cy, BezelRadius, 0x5A5C5E, 0x1C1D1E);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  scale.band(cr, host_value_of_units(CautionUnits), host_value_of_units(1.0), BandInner, TickOuter, Yellow);
  scale.band(cr, AngleOfAttackScale[0].value, host_value_of_units(CautionUnits), BandInner, TickOuter, Red);

  // A tick every 0.05 units, a long one every 0.2.
  for (int twentieths = 0; twentieths <= 20; ++twentieths) {
    const bool major = twentieths % 4 == 0;
    scale.tick(cr, host_value_of_units(twentieths / 20.0), major ? MajorTickInner : MinorTickInner, TickOuter,
               major ? 1.5 : 0.9, White);
  }
  static constexpr const char* Numerals[] = {"0", ".2", ".4", ".6", ".8", "1.0"};
  for (int i = 0; i < 6; ++i)
    scale.numeral_inside(cr, host_value_of_units(i * 0.2), NumeralOuter, Numerals[i], NumeralSize, White);

  art::paint_text(cr, "AOA", cx, cy + 11, 6, White, art::SansBold);
  return c.finish();
}

art::Image paint_needle() {
  return dial_art::paint_needle_bitmap(NeedleSize, NeedlePivot, dial_art::slim_needle(29, 21, White));
}

void paint(art::ResourcePack& pack) {
  dial_art::add_dial_bitmaps(pack, DialBitmaps, dial_art::black_background(dial_art::SharedBlackBackground), paint_dial_face(),
                             paint_needle());
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
