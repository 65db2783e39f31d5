// The oil pressure dial: a mauve-grey face whose scale runs from 0 at the
// bottom (30 only a degree and a half further) round to 70 at the lower
// left, white ticks and numerals in tens, the green arc of the normal range,
// red marks at the low and high limits, the legend across the upper half,
// and needles L and R.
#include <string>

#include "art/canvas.h"
#include "engine/engine_dial_art.h"
#include "oil_pressure_dial.h"

namespace {

using namespace oil_pressure;
using engine_dial::Green;
using engine_dial::Red;
using engine_dial::White;

constexpr double TickOuter = 30.6;
constexpr double MajorTickInner = 26.4;
constexpr double MinorTickInner = 28.4;
constexpr double NumeralOuter = 25;
constexpr double NumeralSize = 6.4;

// Idle to full power. The arc and marks stand within the scale (0 to 70 psi,
// its end at 240 degrees), where the needle can point at them.
constexpr double GreenFrom = 40;
constexpr double GreenTo = 65;
// Below 30 the needle hardly moves; 70 is the end of the scale.
constexpr double RedMarks[] = {30, 70};

art::Image paint_face() {
  art::Canvas c(Width, Height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(OilPressureScale);
  const art::DialScale scale(DialCentre, rows);

  engine_dial::paint_face_disc(cr, DialCentre,
                               {.radius = 33.2, .rim_width = 2.2, .rim_light = 0xB8AEB8, .rim_dark = 0x4C444C,
                                .face_top = 0x7C6C7E, .face_bottom = 0x5C4E60});

  scale.band(cr, GreenFrom, GreenTo, 28.2, TickOuter, Green);

  scale.tick(cr, 0, MajorTickInner, TickOuter, 1.4, White);
  // 30 to 70: a tick every 5, long every 10.
  for (int psi = 35; psi <= 70; psi += 5)
    scale.tick(cr, psi, psi % 10 == 0 ? MajorTickInner : MinorTickInner, TickOuter, psi % 10 == 0 ? 1.5 : 1.0, White);
  for (double psi : RedMarks) scale.tick(cr, psi, 28.4, 32, 1.6, Red);

  // 0 and 30 share the bottom: one numeral stands for both.
  for (int psi : {0, 40, 50, 60, 70})
    scale.numeral_inside(cr, psi, NumeralOuter, std::to_string(psi / 10), NumeralSize, engine_dial::White);

  art::paint_text(cr, "OIL PRESS", DialCentre.x, 17, 5.6, White, art::SansBold);
  art::paint_text(cr, "PSI x 10", DialCentre.x + 1, 24, 4.8, White, art::SansBold);
  engine_dial::paint_hub_ring(cr, DialCentre, 7.5);
  return c.finish();
}

void paint(art::ResourcePack& pack) { engine_dial::add_dial_bitmaps(pack, Width, Height, paint_face(), 2); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
