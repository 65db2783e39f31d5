// The clock: a black face in a dark bezel, white hour numerals 1 to 12 inside
// an outer ring of minute graduations with small numerals every five
// minutes, and three light grey hands on one dark hub.
#include <cmath>
#include <string>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "clock_tables.h"

namespace {

using namespace clock_dial;

constexpr double BezelOuter = 30;
constexpr double FaceRadius = 28.2;
constexpr double TickOuter = 27.6;
constexpr double MinuteTickInner = 25.6;
constexpr double FiveMinuteTickInner = 24.4;
// Numerals stand with their outer edge on these radii, whatever their width.
constexpr double SmallNumeralOuter = 24.0;
constexpr double SmallNumeralSize = 4.4;
// Pulled in far enough that at scale 1 a dark pixel or more parts every hour
// numeral from the small numerals outside it.
constexpr double HourNumeralOuter = 17.4;
constexpr double HourNumeralSize = 6.6;

constexpr uint32_t White = 0xF4F4F0;
constexpr uint32_t Grey = 0xB0B0AC;  // the minute ring, a step behind the hours
constexpr uint32_t FaceRgb = 0x141414;
constexpr uint32_t HandRgb = 0xD2D2CE;
constexpr uint32_t HubRgb = 0x2A2A2C;

// Numerals are pulled in from their ring by their own reach in their
// direction, so that short and long numerals keep one margin to the ring.
art::Image paint_face() {
  art::Canvas c(GaugeSize.width, GaugeSize.height);
  cairo_t* cr = c.cr();
  const double cx = HandCentre.x, cy = HandCentre.y;
  art::fill_shaded_disc(cr, cx, cy, BezelOuter, 0x5C6064, 0x1C1E20);
  art::fill_circle(cr, cx, cy, FaceRadius, FaceRgb);

  // Minutes and seconds on the outer ring, through the minute hand's rows.
  const auto sixty_rows = frame::calibration(SixtyScale);
  const art::DialScale sixty(HandCentre, sixty_rows);
  for (int minute = 0; minute < 60; ++minute) {
    const bool five = minute % 5 == 0;
    sixty.tick(cr, minute, five ? FiveMinuteTickInner : MinuteTickInner, TickOuter, five ? 1.1 : 0.8, five ? White : Grey);
  }
  for (int minute = 5; minute <= 60; minute += 5)
    sixty.numeral_inside(cr, minute, SmallNumeralOuter, std::to_string(minute), SmallNumeralSize, Grey);

  // The hours, through the hour hand's rows.
  const auto hour_rows = frame::calibration(HourScale);
  const art::DialScale hours(HandCentre, hour_rows);
  for (int hour = 1; hour <= 12; ++hour)
    hours.numeral_inside(cr, hour, HourNumeralOuter, std::to_string(hour), HourNumeralSize, White);
  return c.finish();
}

// The hub every hand shares: dark, a little lighter at its rim.
void paint_hub(cairo_t* cr) {
  art::fill_circle(cr, HandPivot.x, HandPivot.y, 3.4, 0x4A4A4C);
  art::fill_shaded_disc(cr, HandPivot.x, HandPivot.y, 2.8, 0x3C3C3E, HubRgb);
}

// A pointer from the hub, `length` pixels from the pivot, `width` broad.
art::Image paint_hand(double length, double width) {
  art::Canvas c(HandSize.width, HandSize.height);
  cairo_t* cr = c.cr();
  const art::NeedleStyle style{
      .length = length,
      .hub_radius = 0,
      .shaft_width = width,
      .tip_length = width * 1.6,
      .tip_width = width,
      .hub_rgb = HubRgb,
      .shaft_rgb = HandRgb,
      .tip_rgb = HandRgb,
      .tail = 2,
  };
  art::paint_needle(cr, HandPivot.x, HandPivot.y, style);
  paint_hub(cr);
  return c.finish();
}

// The second hand narrows from the hub to a one-pixel line: two whole rows
// either side of the pivot's row boundary out to SecondHandBroadTo, then the
// pivot's row alone out to its 23 pixels. Whole pixels only, so that the line
// is one pixel wide and not two half-lit rows.
art::Image paint_second_hand() {
  art::Canvas c(HandSize.width, HandSize.height);
  cairo_t* cr = c.cr();
  const int px = HandPivot.x, py = HandPivot.y;
  art::set_colour(cr, HandRgb);
  cairo_rectangle(cr, px - 3, py - 1, SecondHandBroadTo - (px - 3), 2);
  cairo_rectangle(cr, SecondHandBroadTo, py, px + SecondHandLength - SecondHandBroadTo, 1);
  cairo_fill(cr);
  paint_hub(cr);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  // The background shows nothing: the face is a separate, luminous element.
  pack.add(BackgroundBitmap, art::Image(GaugeSize.width, GaugeSize.height), art::Depth::Rgb24);
  pack.add(FaceBitmap, paint_face(), art::Depth::Rgb24);
  pack.add(HourHandBitmap, paint_hand(13, 3.0), art::Depth::Rgb24);
  pack.add(MinuteHandBitmap, paint_hand(18, 1.8), art::Depth::Rgb24);
  pack.add(SecondHandBitmap, paint_second_hand(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
