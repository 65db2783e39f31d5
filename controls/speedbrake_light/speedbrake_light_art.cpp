// The speed brake legend: nothing while dark; lit, SB OPEN in orange on a
// dark grey box filling the whole bitmap.
#include "speedbrake_light_bitmaps.h"

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using namespace speedbrake_light;

art::Image paint_lit() {
  art::Canvas c(LegendSize.width, LegendSize.height);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, LegendSize.width, LegendSize.height);
  art::set_colour(cr, 0x101010);
  cairo_fill(cr);
  cairo_rectangle(cr, 1, 1, LegendSize.width - 2, LegendSize.height - 2);
  art::set_colour(cr, 0x181818);
  cairo_fill(cr);
  // A soft glow under the letters, then the letters with smooth edges, then
  // their cores again without smoothing: at this size no pixel lies wholly
  // inside a stroke, so only that last pass brings the orange to full brightness.
  art::paint_text(cr, "SB OPEN", 19, 5.6, 7.4, 0x6A2A12, art::SansBold);
  art::paint_text(cr, "SB OPEN", 19, 5.5, 7.0, 0xD85423, art::SansBold);
  cairo_font_options_t* cores = cairo_font_options_create();
  cairo_font_options_set_antialias(cores, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, cores);
  art::paint_text(cr, "SB OPEN", 19, 5.5, 7.0, 0xD85423, art::SansBold);
  cairo_font_options_destroy(cores);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image dark(LegendSize.width, LegendSize.height);  // all key colour: the light is off
  pack.add(BackgroundBitmap, dark, art::Depth::Rgb24);
  pack.add(LegendBitmap, dark, art::Depth::Rgb24);
  pack.add(LegendBitmap + 1, paint_lit(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
