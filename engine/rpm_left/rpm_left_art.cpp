// The rpm dial: a dark face in a lighter rim, white numerals in tens from the
// bright index at the top round to 70, the fine scale from 79 to 100 at the
// upper left with its own short inner arc, the green arc of the normal
// running range on the lower left, and the legend below the hub.
#include <string>

#include "art/canvas.h"
#include "engine/engine_dial_art.h"
#include "rpm_left_dial.h"

namespace {

using namespace rpm_left;
using engine_dial::Green;
using engine_dial::White;

constexpr double TickOuter = 30.6;
constexpr double MajorTickInner = 26.4;
constexpr double MinorTickInner = 28.2;
constexpr double NumeralOuter = 25.4;
constexpr double NumeralSize = 6.4;

// Idle to cruise.
constexpr double GreenFrom = 56;
constexpr double GreenTo = 76;

art::Image paint_face() {
  art::Canvas c(Width, Height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(RpmScale);
  const art::DialScale scale(DialCentre, rows);

  engine_dial::paint_face_disc(cr, DialCentre,
                               {.radius = 33.6, .rim_width = 2.4, .rim_light = 0xD0D0CA, .rim_dark = 0x6C6C68,
                                .face_top = 0x262626, .face_bottom = 0x161616});

  scale.band(cr, GreenFrom, GreenTo, 28.6, TickOuter, Green);

  // 0 to 79: a tick every 5 percent, a long one every 10.
  for (int pct = 0; pct <= 75; pct += 5)
    scale.tick(cr, pct, pct % 10 == 0 ? MajorTickInner : MinorTickInner, TickOuter, pct % 10 == 0 ? 1.6 : 1.1, White);

  // 79 to 100 turns only 16 degrees: 90 and 100 on the rim, and the stretch
  // repeated on a short inner arc, its ticks at 80, 90 and 100 and its end
  // marked 100.
  for (int pct : {90, 100}) scale.tick(cr, pct, MinorTickInner, TickOuter, 1.0, White);
  scale.band(cr, 79, 100, 21.2, 22.2, White);
  for (int pct : {80, 90, 100}) scale.tick(cr, pct, 19.4, 22.2, 0.9, White);
  scale.numeral_inside(cr, 100, 18.6, "100", 4.6, engine_dial::White);

  // The bright index at the top: a white wedge over the 0 tick.
  double tip_x, tip_y;
  scale.point(0, 26.6, tip_x, tip_y);
  cairo_new_path(cr);
  cairo_move_to(cr, tip_x, tip_y);
  cairo_line_to(cr, tip_x - 2.2, tip_y - 4.2);
  cairo_line_to(cr, tip_x + 2.2, tip_y - 4.2);
  cairo_close_path(cr);
  art::set_colour(cr, 0xFFFFFF);
  cairo_fill(cr);

  for (int pct = 10; pct <= 70; pct += 10)
    scale.numeral_inside(cr, pct, NumeralOuter, std::to_string(pct), NumeralSize, engine_dial::White);

  engine_dial::paint_hub_ring(cr, DialCentre, 7.5);
  art::paint_text(cr, "RPM", DialCentre.x, 45, 5.2, White, art::SansBold);
  art::paint_text(cr, "%", DialCentre.x, 50.5, 4.6, White, art::SansBold);
  return c.finish();
}

void paint(art::ResourcePack& pack) { engine_dial::add_dial_bitmaps(pack, Width, Height, paint_face(), 1); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
