// The @NAME@ light's bitmaps: the dark lamp in its housing, with its legend
// barely seen, and the lamp lit, its legend in dark capitals.
#include <algorithm>

#include "@NAME@_tables.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using namespace @NAME@_gauge;

art::Image paint_lamp(bool lit) {
  art::Canvas c(LampSize.width, LampSize.height);
  cairo_t* cr = c.cr();
  const double w = LampSize.width, h = LampSize.height;
  art::rounded_rectangle(cr, 0, 0, w, h, 4);
  art::set_colour(cr, 0x202124);
  cairo_fill(cr);
  art::rounded_rectangle(cr, 3, 3, w - 6, h - 6, 3);
  art::set_colour(cr, lit ? LitRgb : 0x3A3320);
  cairo_fill(cr);
  // The legend as large as fits the glass, up to 10 pixels high.
  const double size = std::min(10.0, 10.0 * (w - 12) / art::text_width(cr, Legend, 10, art::SansBold));
  art::paint_text(cr, Legend, w / 2, h / 2, size, lit ? 0x3A2600 : 0x55503F, art::SansBold);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  pack.add(BackgroundBitmap, paint_lamp(false), art::Depth::Rgb24);
  pack.add(LampBitmap, art::Image(LampSize.width, LampSize.height), art::Depth::Rgb24);  // all key colour
  pack.add(LampBitmap + 1, paint_lamp(true), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
