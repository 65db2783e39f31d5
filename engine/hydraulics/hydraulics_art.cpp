// The hydraulic strip: a light grey panel with a raised band across the top
// centre, two small dark pressure dials with their mounting screws, the lit
// faces alone, and the needle both dials share.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "hydraulics_tables.h"

namespace {

using namespace hydraulics;

constexpr uint32_t PanelRgb = 0xDED6DE;
constexpr uint32_t BandRgb = 0xC2BAC2;
constexpr uint32_t FaceRgb = 0x1C1C20;
constexpr uint32_t White = 0xF2F2EE;
constexpr uint32_t Green = 0x2EB842;
constexpr uint32_t Red = 0xD8281E;

// The faces reach 17 pixels from their centres (x 9 to 102, rows 4 to 37);
// the bezel ring round them belongs to the panel.
constexpr double FaceRadius = 17;
constexpr double BezelRadius = 18.6;
constexpr double TickOuter = 15.6;
constexpr double MajorTickInner = 12.6;
constexpr double MinorTickInner = 13.9;
constexpr double NumeralRadius = 9.6;
constexpr double NumeralSize = 5.2;

// The face's two marks stand at fixed directions: the green one towards
// eleven o'clock, past the scale's last row, the red one between seven and
// eight o'clock.
constexpr double GreenMarkDeg = 330;
constexpr double RedMarkDeg = 225;

void paint_radial_mark(cairo_t* cr, double cx, double cy, double angle_deg, double r0, double r1, double width,
                       uint32_t rgb) {
  const double a = angle_deg * M_PI / 180.0;
  cairo_new_path(cr);
  cairo_move_to(cr, cx + r0 * std::sin(a), cy - r0 * std::cos(a));
  cairo_line_to(cr, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
  art::set_colour(cr, rgb);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

void paint_dial(cairo_t* cr, frame::Point centre, std::span<const frame::NonlinearityTable> rows, const char* side) {
  const double cx = centre.x, cy = centre.y;
  art::fill_shaded_disc(cr, cx, cy, BezelRadius, 0x9A969C, 0x3E3C40);
  art::fill_circle(cr, cx, cy, FaceRadius, 0x4A4A50);  // the face's thin lighter rim
  art::fill_circle(cr, cx, cy, FaceRadius - 0.9, FaceRgb);

  const art::DialScale scale(centre, rows);
  for (int v = 0; v <= 40; v += 5) {
    const bool major = v % 10 == 0;
    scale.tick(cr, v, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.3 : 0.8, White);
  }
  for (int v = 0; v <= 40; v += 10) scale.numeral(cr, v, NumeralRadius, std::to_string(v / 10), NumeralSize, White, art::SansBold);

  paint_radial_mark(cr, cx, cy, GreenMarkDeg, 12.2, TickOuter, 2.2, Green);
  paint_radial_mark(cr, cx, cy, RedMarkDeg, 12.2, TickOuter, 1.6, Red);

  art::paint_text(cr, "HYD", cx, cy - 9.2, 4.4, White, art::SansBold);
  art::paint_text(cr, side, cx, cy - 5.0, 3.6, White, art::SansBold);
  art::fill_shaded_disc(cr, cx, cy, 2.8, 0x56565C, 0x202024);
}

art::Image paint_panel() {
  art::Canvas c(StripSize.width, StripSize.height);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, StripSize.width, StripSize.height);
  art::set_colour(cr, PanelRgb);
  cairo_fill(cr);

  // The raised band: it hangs from the top edge between the dials and dips
  // to its lowest in the middle, lit along its lower edge.
  cairo_new_path(cr);
  cairo_move_to(cr, 33, 0);
  cairo_curve_to(cr, 42, 9.5, 67, 9.5, 76, 0);
  cairo_close_path(cr);
  art::set_colour(cr, BandRgb);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 34, 0.6);
  cairo_curve_to(cr, 43, 10.2, 66, 10.2, 75, 0.6);
  art::set_colour(cr, 0xF4EEF4);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 33.6, 0);
  cairo_curve_to(cr, 42.6, 9.0, 66.4, 9.0, 75.4, 0);
  art::set_colour(cr, 0x9E969E);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);

  const auto left = frame::calibration(LeftScale);
  const auto right = frame::calibration(RightScale);
  paint_dial(cr, LeftDialCentre, left, "L");
  paint_dial(cr, RightDialCentre, right, "R");

  // Two mounting screws beside each dial.
  art::paint_screw(cr, 4.6, 6.5, 2.6);
  art::paint_screw(cr, 47.8, 37.5, 2.6);
  art::paint_screw(cr, 63.2, 37.5, 2.6);
  art::paint_screw(cr, 104.4, 6.5, 2.6);
  return c.finish(PanelRgb);
}

// The faces alone, pixel for pixel as the panel shows them; everything else
// is the key colour.
art::Image cut_faces(const art::Image& panel) {
  art::Image faces(panel.width, panel.height);
  for (int y = 0; y < panel.height; ++y)
    for (int x = 0; x < panel.width; ++x)
      for (frame::Point centre : {LeftDialCentre, RightDialCentre}) {
        const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
        if (dx * dx + dy * dy <= FaceRadius * FaceRadius) faces.at(x, y) = panel.at(x, y);
      }
  return faces;
}

// The white pointer runs at full width to the right end, centred on the line
// through the pivot (the host turns the bitmap about the pivot's corner point).
art::Image paint_needle() {
  art::Canvas c(NeedleSize.width, NeedleSize.height);
  cairo_t* cr = c.cr();
  const double py = NeedlePivot.y;
  art::fill_pointer(cr, py, NeedlePivot.x, NeedleSize.width - 1.5, NeedleSize.width, 1, White);
  art::fill_shaded_disc(cr, NeedlePivot.x, NeedlePivot.y, 3.3, 0x4A4A50, 0x202024);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image panel = paint_panel();
  pack.add(PanelBitmap, panel, art::Depth::Rgb24);
  pack.add(DialFacesBitmap, cut_faces(panel), art::Depth::Rgb24);
  pack.add(NeedleBitmap, paint_needle(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
