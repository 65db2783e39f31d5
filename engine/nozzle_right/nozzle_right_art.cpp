// The nozzle position dial: an invisible background, a dark round face with a
// lighter rim, ticks round the whole rim and a long index at the top, the
// tenths numbered 0 to 8, the NOZZLE legend, a small blue and yellow label
// below the hub, and the grey-hubbed white needle of the engine dials.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "engine/engine_dial_art.h"
#include "nozzle_right_tables.h"

namespace {

using namespace nozzle_right;

constexpr uint32_t White = 0xF2F2EE;
constexpr uint32_t FaceRgb = 0x1C1E22;
constexpr uint32_t LabelBlue = 0x1E4FB4;
constexpr uint32_t LabelYellow = 0xF2CC1E;

// The face fills x 2 to 68 and rows 2 to 68 about the needle's pivot.
constexpr double RimOuter = 33.2;
constexpr double FaceRadius = 30.6;
constexpr double TickOuter = 30.0;
constexpr double MajorTickInner = 25.4;
constexpr double MinorTickInner = 27.4;
constexpr double IndexInner = 22.5;
constexpr double NumeralRadius = 20.6;
constexpr double NumeralSize = 7;

constexpr double Step = 0.05;  // one tick

void paint_tick_at(cairo_t* cr, double angle_deg, double r0, double r1, double width) {
  art::paint_radial_tick(cr, DialCentre.x, DialCentre.y, angle_deg, r0, r1, width, White);
}

art::Image paint_face() {
  art::Canvas c(DialSize.width, DialSize.height);
  cairo_t* cr = c.cr();
  const double cx = DialCentre.x, cy = DialCentre.y;
  art::fill_shaded_disc(cr, cx, cy, RimOuter, 0x8C9096, 0x3C3F44);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  const auto rows = frame::calibration(NozzleScale);
  const art::DialScale scale(DialCentre, rows);
  // The scale: a tick every 0.05, the tenths long and numbered.
  for (int i = 0; i <= 16; ++i) {
    const bool tenth = i % 2 == 0;
    scale.tick(cr, i * Step, tenth ? MajorTickInner : MinorTickInner, TickOuter, tenth ? 1.5 : 1.0, White);
  }
  for (int tenth = 0; tenth <= 8; ++tenth)
    scale.numeral(cr, tenth / 10.0, NumeralRadius, std::to_string(tenth), NumeralSize, White, art::SansBold);

  // The ticks carry on round the rim past both ends of the scale at the
  // scale's own spacing, up to the long index mark at the top.
  const double spacing = std::abs(scale.angle_deg(Step) - scale.angle_deg(0));
  for (double a = scale.angle_deg(0) + spacing; a < 360 - spacing / 2; a += spacing)
    paint_tick_at(cr, a, MinorTickInner, TickOuter, 1.0);
  for (double a = scale.angle_deg(0.8) - spacing; a > spacing / 2; a -= spacing)
    paint_tick_at(cr, a, MinorTickInner, TickOuter, 1.0);
  paint_tick_at(cr, 0, IndexInner, TickOuter + 0.6, 1.8);

  art::paint_text(cr, "NOZZLE", cx, cy - 15.5, 6.2, White, art::SansBold);
  art::paint_text(cr, "POSITION", cx, cy - 8.8, 4.2, White, art::SansBold);

  // The small blue label below the hub, a yellow bar across it; on whole
  // pixels so that it stays crisp at the dial's own size.
  cairo_rectangle(cr, cx - 7, cy + 10, 14, 6);
  art::set_colour(cr, LabelBlue);
  cairo_fill(cr);
  cairo_rectangle(cr, cx - 5, cy + 12, 10, 2);
  art::set_colour(cr, LabelYellow);
  cairo_fill(cr);

  art::fill_shaded_disc(cr, cx, cy, 7, 0x3C3E44, 0x18181C);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(BackgroundBitmap, art::Image(DialSize.width, DialSize.height), art::Depth::Rgb24);  // all key colour
  pack.add(DialFaceBitmap, paint_face(), art::Depth::Rgb24);
  // The needle is the rpm and temperature dials' own picture.
  static_assert(NeedleSize.width == engine_dial::NeedleWidth && NeedleSize.height == engine_dial::NeedleHeight &&
                NeedlePivot.x == engine_dial::NeedlePivot.x && NeedlePivot.y == engine_dial::NeedlePivot.y);
  pack.add(NeedleBitmap, engine_dial::paint_needle(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
