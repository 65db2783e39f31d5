// The @NAME@ dial's bitmaps: a round dial with ticks and numerals placed
// through the needle's own calibration, and the needle, pointing right from
// its pivot (the host turns it).
#include <cmath>
#include <iterator>
#include <string>

#include "@NAME@_tables.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using namespace @NAME@_gauge;

constexpr uint32_t White = 0xF0F0F0;

// Whole values, within 1e-9, print without a point. Others are cut after one decimal, not rounded:
// 12.5 gives "12.5" and 0.25 gives "0.2".
std::string numeral(double value) {
  const double rounded = std::round(value);
  if (std::fabs(value - rounded) < 1e-9) return std::to_string(int64_t(rounded));
  std::string text = std::to_string(value);
  return text.substr(0, text.find('.') + 2);
}

art::Image paint_background() {
  art::Canvas c(BackgroundSize.width, BackgroundSize.height);
  cairo_t* cr = c.cr();
  const art::DialScale scale(NeedlePosition, Rows);
  const double cx = scale.cx(), cy = scale.cy();
  art::fill_shaded_disc(cr, cx, cy, 49, 0x5A5C5E, 0x161718);
  art::fill_circle(cr, cx, cy, 45, 0x1C1C1E);
  const double first = Scale[0].value, last = Scale[std::size(Scale) - 1].value;
  // Both ends are included, so 10 spaces make 11 ticks and 6 numerals. Steps are equal in value,
  // not in angle: on a scale from 0 to 500, i = 3 stands at 150, wherever the calibration puts it.
  // A falling scale works too, as the difference is then negative.
  for (int i = 0; i <= TickCount; ++i) {
    const double value = first + (last - first) * i / TickCount;
    const bool major = i % 2 == 0;
    scale.tick(cr, value, major ? 36 : 39, 44, major ? 1.6 : 1.0, White);
    if (major) scale.numeral_inside(cr, value, 34, numeral(value), 8, White);
  }
  art::paint_text(cr, Legend, cx, cy + 31, 6, 0xC8C8C8, art::SansBold);
  return c.finish();
}

// The sizes must fit the 48 by 12 bitmap: from the pivot at x 6 the needle reaches 46 and its tail
// 1, and the hub spans y 1.5 to 10.5.
art::Image paint_needle() {
  art::Canvas c(NeedleSize.width, NeedleSize.height);
  art::paint_needle(c.cr(), NeedlePivot.x, NeedlePivot.y,
                    {.length = 40, .hub_radius = 4.5, .shaft_width = 2.4, .tip_length = 30, .tip_width = 3,
                     .hub_rgb = 0x3A3A3A, .shaft_rgb = White, .tip_rgb = White, .tail = 5});
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(BackgroundBitmap, paint_background(), art::Depth::Rgb24);
  pack.add(NeedleBitmap, paint_needle(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
