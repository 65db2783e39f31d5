// The flap dial: a dark round face with white marks from UP at the top
// clockwise to DOWN at the bottom, the figures 20 to 80 down the right-hand
// side, FLAPS and PERCENT EXTENDED on the left, a thick white bar on the rim
// at the upper left and a dark hub; the white needle on its grey hub; and the
// gauge's background, which shows nothing.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "flap_position_dial.h"

namespace {

using namespace flap_position;

constexpr double RimRadius = 31.8;
constexpr double FaceRadius = 30.2;
constexpr double TickInner = 23.5;
constexpr double TickOuter = 29.5;
constexpr double FigureRadius = 16.5;
constexpr double FigureSize = 7.2;
constexpr double RimBarAngle_deg = 320;  // 40 degrees anticlockwise of straight up

constexpr uint32_t White = 0xF0F0EC;
constexpr uint32_t FaceRgb = 0x202224;

// A thick bar on the rim at an angle clockwise from straight up.
void paint_rim_bar(cairo_t* cr, double cx, double cy, double angle_deg) {
  const double a = angle_deg * M_PI / 180.0;
  cairo_move_to(cr, cx + TickInner * std::sin(a), cy - TickInner * std::cos(a));
  cairo_line_to(cr, cx + (RimRadius - 0.6) * std::sin(a), cy - (RimRadius - 0.6) * std::cos(a));
  art::set_colour(cr, White);
  cairo_set_line_width(cr, 4.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

art::Image paint_face() {
  art::Canvas c(FaceSize.width, FaceSize.height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(FlapScale);
  const art::DialScale scale(DialCentre, rows);
  const double cx = scale.cx(), cy = scale.cy();

  art::fill_shaded_disc(cr, cx, cy, RimRadius, 0x5A5D60, 0x1E1F21);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, FaceRadius, 0, 2 * M_PI);
  art::fill_vertical_gradient(cr, cy - FaceRadius, cy + FaceRadius, 0x2A2C2F, 0x18191B);

  for (const Mark& m : Marks) scale.tick(cr, m.value, TickInner, TickOuter, 1.8, White);
  paint_rim_bar(cr, cx, cy, RimBarAngle_deg);

  for (const Mark& m : Marks) {
    const bool end = m.value == ShownUp || m.value == ShownDown;
    if (end) {
      scale.numeral(cr, m.value, 18, m.label, 5.6, White, art::SansBold);
    } else {
      scale.numeral(cr, m.value, FigureRadius, m.label, FigureSize, White, art::SansBold);
    }
  }

  // The legend stands clear of the hub, on the half of the face the needle never visits.
  art::paint_text(cr, "FLAPS", cx - 17, cy - 3, 5.6, White, art::SansBold);
  art::paint_text(cr, "PERCENT", cx - 16.5, cy + 3.5, 3.8, White, art::Sans);
  art::paint_text(cr, "EXTENDED", cx - 16.5, cy + 8, 3.8, White, art::Sans);

  art::fill_shaded_disc(cr, cx, cy, 5.5, 0x3A3C3F, 0x0E0F10);
  return c.finish();
}

art::Image paint_needle() {
  art::Canvas c(NeedleSize.width, NeedleSize.height);
  const art::NeedleStyle style{
      .length = 29.5,
      .hub_radius = 0,
      .shaft_width = 2.0,  // two whole rows either side of the line through the pivot
      .tip_length = 9,
      .tip_width = 3.0,
      .hub_rgb = 0,
      .shaft_rgb = 0xE8E8E4,
      .tip_rgb = 0xFFFFFF,
      .tail = 0,
  };
  art::paint_needle(c.cr(), NeedlePivot.x, NeedlePivot.y, style);
  art::fill_shaded_disc(c.cr(), NeedlePivot.x, NeedlePivot.y, 5.5, 0xB8BABC, 0x5A5C5F);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(Nothing, art::Image(NothingSize.width, NothingSize.height), art::Depth::Rgb24);
  pack.add(DialFace, paint_face(), art::Depth::Rgb24);
  pack.add(Needle, paint_needle(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
