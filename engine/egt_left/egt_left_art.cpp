// The exhaust gas temperature dial: a dark face with dense white ticks from
// 900 round over the bottom, the left and the top to 1800, the numerals (in
// hundreds) on the right half, the green arc of the normal running range
// along the lower rim, red limit marks, and a dark hub.
#include <string>

#include "art/canvas.h"
#include "egt_left_dial.h"
#include "engine/engine_dial_art.h"

namespace {

using namespace egt_left;
using engine_dial::Green;
using engine_dial::Red;
using engine_dial::White;

constexpr double TickOuter = 30.4;
constexpr double MajorTickInner = 26.6;
constexpr double MinorTickInner = 28.4;
constexpr double NumeralOuter = 25.2;
constexpr double NumeralSize = 6.4;

// From idle to full power.
constexpr double GreenFrom = 900;
constexpr double GreenTo = 1170;
// The limits marked in red: the start of the scale's working part, the
// maximum continuous temperature and the starting limit.
constexpr double RedMarks[] = {720, 1200, 1400};

art::Image paint_face() {
  art::Canvas c(Width, Height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(EgtScale);
  const art::DialScale scale(DialCentre, rows);

  engine_dial::paint_face_disc(cr, DialCentre,
                               {.radius = 33.2, .rim_width = 2.2, .rim_light = 0xB4B4AE, .rim_dark = 0x55554F,
                                .face_top = 0x242424, .face_bottom = 0x151515});

  scale.band(cr, GreenFrom, GreenTo, 28.2, TickOuter, Green);

  // 500 and 900 stand 9 degrees apart; between them only their own ticks.
  scale.tick(cr, 500, MajorTickInner, TickOuter, 1.5, White);
  // 900 to 1400: a tick every 20 degrees, a long one every 100.
  for (int t = 900; t < 1400; t += 20)
    scale.tick(cr, t, t % 100 == 0 ? MajorTickInner : MinorTickInner, TickOuter, t % 100 == 0 ? 1.5 : 0.9, White);
  // 1400 to 1800 is crowded into 59 degrees: every 50, long every 100.
  for (int t = 1400; t <= 1800; t += 50)
    scale.tick(cr, t, t % 100 == 0 ? MajorTickInner : MinorTickInner, TickOuter, t % 100 == 0 ? 1.4 : 0.9, White);

  for (double t : RedMarks) scale.tick(cr, t, 27.2, 32, 1.8, Red);

  // In hundreds, on the right half.
  for (int t : {500, 1000, 1400, 1600, 1800})
    scale.numeral_inside(cr, t, NumeralOuter, std::to_string(t / 100), NumeralSize, engine_dial::White);

  art::paint_text(cr, "EGT", DialCentre.x - 9, DialCentre.y - 12, 5.4, White, art::SansBold);
  art::paint_text(cr, "\xC2\xB0" "F", DialCentre.x + 1, DialCentre.y + 13, 4.8, White, art::SansBold);
  engine_dial::paint_hub_ring(cr, DialCentre, 7.5);
  return c.finish();
}

void paint(art::ResourcePack& pack) { engine_dial::add_dial_bitmaps(pack, Width, Height, paint_face(), 1); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
