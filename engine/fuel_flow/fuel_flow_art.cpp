// The fuel flow dial: a dark face with white ticks from 0 at the left over
// the top to 3000 at the right, numbered in hundreds (0, 2, 4 and 6 towards
// the top, 10, 20 and 30 down the right side), a small unit label and the
// legend FUEL FLOW below the hub, no coloured marks, and needles L and R.
#include <string>

#include "art/canvas.h"
#include "engine/engine_dial_art.h"
#include "fuel_flow_dial.h"

namespace {

using namespace fuel_flow;
using engine_dial::White;

constexpr double TickOuter = 30.6;
constexpr double MajorTickInner = 26.4;
constexpr double MinorTickInner = 28.4;
constexpr double NumeralOuter = 25;
constexpr double NumeralSize = 6.4;

art::Image paint_face() {
  art::Canvas c(Width, FaceHeight);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(FuelFlowScale);
  const art::DialScale scale(DialCentre, rows);

  engine_dial::paint_face_disc(cr, DialCentre,
                               {.radius = 33.2, .rim_width = 2.2, .rim_light = 0xB4B4AE, .rim_dark = 0x55554F,
                                .face_top = 0x242424, .face_bottom = 0x151515});

  // 0 to 1000: a tick every 100, long every 200 and at 1000.
  for (int pph = 0; pph <= 1000; pph += 100) {
    const bool major = pph % 200 == 0 || pph == 1000;
    scale.tick(cr, pph, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.5 : 1.0, White);
  }
  // 1000 to 3000: every 250, long every 1000.
  for (int pph = 1250; pph <= 3000; pph += 250) {
    const bool major = pph % 1000 == 0;
    scale.tick(cr, pph, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.5 : 1.0, White);
  }

  for (int pph : {0, 200, 400, 600, 1000, 2000, 3000})
    scale.numeral_inside(cr, pph, NumeralOuter, std::to_string(pph / 100), NumeralSize, engine_dial::White);

  engine_dial::paint_hub_ring(cr, DialCentre, 7.5);
  art::paint_text(cr, "x100", DialCentre.x, 45.5, 4.6, White, art::SansBold);
  art::paint_text(cr, "FUEL FLOW", DialCentre.x, 52, 5.2, White, art::SansBold);
  return c.finish();
}

void paint(art::ResourcePack& pack) { engine_dial::add_dial_bitmaps(pack, Width, Height, paint_face(), 2); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
