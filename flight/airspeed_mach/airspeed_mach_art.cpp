// The airspeed dial: a grey face graduated 0 to 800 knots with a red band past
// 700 and pink index marks, a dark centre window for the Mach and knots
// readouts, the cream-tipped needle and the pink speed marker that rides on
// the rim.
#include <cmath>
#include <string>

#include "airspeed_mach_tables.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using airspeed_mach::AirspeedScale;
using airspeed_mach::DialCentre;
using airspeed_mach::DialSize;
using airspeed_mach::DialBitmap;
using airspeed_mach::SpeedMarkerBitmap;
using airspeed_mach::AirspeedNeedleBitmap;
using airspeed_mach::OverlayBitmap;

constexpr int Width = DialSize.width;
constexpr int Height = DialSize.height;

// The dial stays inside this radius so that the marker knob in the lower left
// corner lies on black.
constexpr double BezelOuter = 50;
constexpr double FaceRadius = 47;
constexpr double TickOuter = 46;
constexpr double MajorTickInner = 38.5;
constexpr double MinorTickInner = 42;
// Numerals stand just inside the major ticks, whatever their width.
constexpr double NumeralOuter = 37.5;
constexpr double NumeralSize = 7.6;

constexpr uint32_t White = 0xF2F2EE;
constexpr uint32_t Red = 0xD22A22;
constexpr uint32_t Pink = 0xF07AAE;
constexpr uint32_t WindowRgb = 0x161616;

// The speed marker wedge sits on the rim at the far end of its bitmap.
constexpr int MarkerLength = 51;
constexpr int MarkerHeight = 9;
constexpr double MarkerWedge = 7;

void paint_index_mark(cairo_t* cr, const art::DialScale& scale, double value) {
  // A small pink triangle pointing inward from the rim.
  const double a = scale.angle_deg(value) * M_PI / 180.0;
  const double ux = std::sin(a), uy = -std::cos(a);  // outward
  const double vx = -uy, vy = ux;                    // along the rim
  const double cx = scale.cx(), cy = scale.cy();
  cairo_new_path(cr);
  cairo_move_to(cr, cx + ux * 39.5, cy + uy * 39.5);
  cairo_line_to(cr, cx + ux * 46.5 + vx * 2.6, cy + uy * 46.5 + vy * 2.6);
  cairo_line_to(cr, cx + ux * 46.5 - vx * 2.6, cy + uy * 46.5 - vy * 2.6);
  cairo_close_path(cr);
  art::set_colour(cr, Pink);
  cairo_fill(cr);
}

art::Image paint_dial() {
  art::Canvas c(Width, Height);
  cairo_t* cr = c.cr();
  const auto rows = frame::calibration(AirspeedScale);
  const art::DialScale scale(DialCentre, rows);
  const double cx = scale.cx(), cy = scale.cy();

  // Bezel ring and face.
  art::fill_shaded_disc(cr, cx, cy, BezelOuter, 0x6A6E72, 0x25272A);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, FaceRadius, 0, 2 * M_PI);
  art::fill_vertical_gradient(cr, cy - FaceRadius, cy + FaceRadius, 0x55595E, 0x3A3D41);

  // The red band past 700 lies under the ticks.
  scale.band(cr, 705, 780, 43, TickOuter, Red);

  // Ticks: every 10 knots from 60 to 400 (densest between 200 and 400, where
  // the scale is widest per knot), every 50 from 400 to 800.
  for (int kt = 60; kt <= 400; kt += 10) {
    const bool major = kt % 50 == 0;
    scale.tick(cr, kt, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.6 : 0.9, White);
  }
  for (int kt = 450; kt <= 800; kt += 50) {
    const bool major = kt % 100 == 0 && kt < 800;
    scale.tick(cr, kt, major ? MajorTickInner : MinorTickInner, TickOuter, major ? 1.6 : 1.1, White);
  }
  scale.tick(cr, 0, MajorTickInner, TickOuter, 1.6, White);

  paint_index_mark(cr, scale, 195);
  paint_index_mark(cr, scale, 400);

  static constexpr int Numerals[] = {0, 100, 150, 200, 300, 400, 500, 600, 700};
  for (int kt : Numerals) scale.numeral_inside(cr, kt, NumeralOuter, std::to_string(kt), NumeralSize, White);

  // The centre window behind both readouts, MACH above it and KNOTS below.
  art::rounded_rectangle(cr, 47.5, 37.5, 36, 38, 3);
  art::set_colour(cr, 0x2A2C2E);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke_preserve(cr);
  art::set_colour(cr, WindowRgb);
  cairo_fill(cr);
  art::paint_text(cr, "MACH", 63, 33.5, 5.4, White, art::SansBold);
  art::paint_text(cr, "KNOTS", 61.5, 79.5, 5.4, airspeed_mach::AmberRgb, art::SansBold);

  return c.finish();
}

art::Image paint_airspeed_needle() {
  art::Canvas c(48, 7);
  const art::NeedleStyle style{
      .length = 44,
      .hub_radius = 3,
      .shaft_width = 1.6,
      .tip_length = 20,
      .tip_width = 2.8,
      .hub_rgb = 0x26282A,
      .shaft_rgb = 0x2E3033,
      .tip_rgb = 0xF1E7C9,
  };
  // The host turns the bitmap about the pivot's corner point, (3, 3).
  art::paint_needle(c.cr(), 3, 3, style);
  return c.finish();
}

art::Image paint_speed_marker() {
  art::Canvas c(MarkerLength, MarkerHeight);
  cairo_t* cr = c.cr();
  // Symmetric about the line the host turns it on, through the pivot (0, 4).
  const double mid = 4;
  const double inner = MarkerLength - MarkerWedge;
  cairo_move_to(cr, inner, mid - 1.0);
  cairo_line_to(cr, MarkerLength, 0);
  cairo_line_to(cr, MarkerLength, 2 * mid);
  cairo_line_to(cr, inner, mid + 1.0);
  cairo_close_path(cr);
  art::set_colour(cr, Pink);
  cairo_fill(cr);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(DialBitmap, paint_dial(), art::Depth::Rgb24);
  pack.add(SpeedMarkerBitmap, paint_speed_marker(), art::Depth::Rgb24);
  pack.add(AirspeedNeedleBitmap, paint_airspeed_needle(), art::Depth::Rgb24);
  pack.add(OverlayBitmap, art::Image(Width, Height), art::Depth::Rgb24);  // all key colour: shows nothing
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
