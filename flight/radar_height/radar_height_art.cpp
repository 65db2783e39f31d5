// The radar altimeter: a round dial graduated in hundreds of feet clockwise
// from 0 at the top, spread out low down (0 to 400 ft over the right half)
// and closing up towards 5000 ft; the 0 stands in the dark sector the
// needle never sweeps; an amber rectangle below the centre. The needle is a
// grey hub with a short white pointer.
#include <cmath>
#include <string>

#include "art/pack.h"
#include "flight/single_needle_dial_art.h"
#include "radar_height_tables.h"

namespace {

using namespace radar_height;
namespace dial_art = flight::single_needle_dial_art;

static_assert(BackgroundSize.width == dial_art::SharedBlackBackground.width &&
              BackgroundSize.height == dial_art::SharedBlackBackground.height);

constexpr double BezelRadius = 33.5;
constexpr double FaceRadius = 31;
constexpr double TickOuter = 30.5;
constexpr double MajorTickInner = 26;
constexpr double MinorTickInner = 28;
constexpr double NumeralOuter = 25;
constexpr double NumeralSize = 6.6;

constexpr uint32_t White = 0xF2F2F2;
constexpr uint32_t FaceRgb = 0x262828;
constexpr uint32_t SectorRgb = 0x0C0C0C;
constexpr uint32_t AmberRgb = 0xE09A2A;

double metres(double feet) { return feet / FeetPerMetre; }

art::Image paint_dial_face() {
  art::Canvas c(DialFaceSize.width, DialFaceSize.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(HeightScale);
  const art::DialScale scale(NeedlePosition, rows);
  const double cx = scale.cx(), cy = scale.cy();

  art::fill_shaded_disc(cr, cx, cy, BezelRadius, 0x5A5C5E, 0x1C1D1E);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  // The dark sector: from past 5000 ft round to just past 0, where the
  // needle never stands.
  {
    const double a0 = (scale.angle_deg(metres(5000)) + 3 - 90.0) * M_PI / 180.0;
    const double a1 = (360.0 + 12 - 90.0) * M_PI / 180.0;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, FaceRadius, a0, a1);
    cairo_close_path(cr);
    art::set_colour(cr, SectorRgb);
    cairo_fill(cr);
  }

  // Ticks: every 50 ft to 500, every 100 ft to 1000, every 1000 ft to 5000.
  for (int ft = 0; ft <= 500; ft += 50) {
    const bool major = ft % 100 == 0;
    scale.tick(cr, metres(ft), major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.5 : 0.9, White);
  }
  for (int ft = 600; ft <= 1000; ft += 100)
    scale.tick(cr, metres(ft), ft == 1000 ? MajorTickInner : MinorTickInner, TickOuter, ft == 1000 ? 1.5 : 0.9, White);
  for (int ft = 2000; ft <= 5000; ft += 1000)
    scale.tick(cr, metres(ft), ft % 2000 == 0 ? MinorTickInner : MajorTickInner, TickOuter, ft % 2000 == 0 ? 0.9 : 1.5, White);

  // Numerals in hundreds of feet.
  static constexpr int Numerals[] = {0, 100, 200, 300, 400, 600, 800, 1000, 3000, 5000};
  for (int ft : Numerals)
    scale.numeral_inside(cr, metres(ft), NumeralOuter, std::to_string(ft / 100), NumeralSize, White);

  art::paint_text(cr, "FT x100", cx, cy - 9, 4.2, White, art::SansBold);
  cairo_rectangle(cr, cx - 7, cy + 8, 14, 6);
  art::set_colour(cr, AmberRgb);
  cairo_fill(cr);
  return c.finish();
}

art::Image paint_needle() {
  return dial_art::paint_needle_bitmap(NeedleSize, NeedlePivot, dial_art::slim_needle(30, 14, White));
}

void paint(art::ResourcePack& pack) {
  dial_art::add_dial_bitmaps(pack, DialBitmaps, dial_art::black_background(dial_art::SharedBlackBackground), paint_dial_face(),
                             paint_needle());
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
