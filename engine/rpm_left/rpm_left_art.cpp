// The rpm dial: a dark face in a lighter rim, white numerals in tens from the
// bright index at the top round to 70, ticks at 90 and 100 on the rim where
// the scale turns only 16 degrees from 79 to 100, a small round scale of ten
// graduations at the upper left, the green arc of the normal running range on
// the lower left, and the legend below the hub.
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

// The small round scale at the upper left, clear of the numerals and of the
// needle's sweep: a ring of ten graduations, the ones at the top and the
// bottom longer, round a small hub, so that at every size it reads as a dial
// and never as lettering.
void paint_small_scale(cairo_t* cr) {
  const double cx = SmallScaleCentre.x, cy = SmallScaleCentre.y;
  art::fill_circle(cr, cx, cy, SmallScaleRadius + 0.5, 0x0E0E0E);
  art::stroke_circle(cr, cx, cy, SmallScaleRadius, 1.2, White);
  for (int i = 0; i < SmallScaleGraduations; ++i) {
    const bool long_one = i % 5 == 0;
    art::paint_radial_tick(cr, cx, cy, i * 360.0 / SmallScaleGraduations,
                           SmallScaleRadius - (long_one ? 3.0 : 2.0), SmallScaleRadius, 1.0, White);
  }
  art::fill_circle(cr, cx, cy, 0.9, White);
}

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

  // 79 to 100 turns only 16 degrees: 90 and 100 on the rim.
  for (int pct : {90, 100}) scale.tick(cr, pct, MinorTickInner, TickOuter, 1.0, White);
  paint_small_scale(cr);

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
