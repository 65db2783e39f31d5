// The fire warning light: nothing while dark; lit, a red lamp face filling
// the whole bitmap, brighter orange towards its ends, with FIRE in dark red
// capitals across the middle.
#include <cmath>

#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"
#include "fire_left_resources.h"

namespace {

using namespace fire_left;

constexpr uint32_t LampRgb = 0xF4483C;
constexpr uint32_t LegendRgb = 0x8B1523;

// The legend's ink: x 12 to 39, rows 9 to 18.
constexpr double LegendLeft = 12, LegendRight = 40;
constexpr double LegendTop = 9, LegendBottom = 19;

void add_stop(cairo_pattern_t* p, double at, uint32_t rgb) {
  cairo_pattern_add_color_stop_rgb(p, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

art::Image paint_lit() {
  const double w = LampSize.width, h = LampSize.height;
  art::Canvas c(LampSize.width, LampSize.height);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, w, 0);
  add_stop(face, 0, 0xFF9A4E);
  add_stop(face, 0.16, LampRgb);
  add_stop(face, 0.84, LampRgb);
  add_stop(face, 1, 0xFF9A4E);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  // A little less light at the top and bottom edges of the glass.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(shade, 0, 0.55, 0.08, 0.08, 0.25);
  cairo_pattern_add_color_stop_rgba(shade, 0.2, 0.55, 0.08, 0.08, 0);
  cairo_pattern_add_color_stop_rgba(shade, 0.8, 0.55, 0.08, 0.08, 0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0.55, 0.08, 0.08, 0.25);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);

  // FIRE sized by its ink to fill the legend's box.
  cairo_select_font_face(cr, art::SansBold.face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 10);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "FIRE", &e);
  cairo_save(cr);
  cairo_translate(cr, LegendLeft, LegendTop);
  cairo_scale(cr, (LegendRight - LegendLeft) / e.width, (LegendBottom - LegendTop) / e.height);
  cairo_move_to(cr, -e.x_bearing, -e.y_bearing);
  art::set_colour(cr, LegendRgb);
  cairo_show_text(cr, "FIRE");
  cairo_restore(cr);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image dark(LampSize.width, LampSize.height);  // all key colour
  pack.add(BackgroundBitmap, dark, art::Depth::Rgb24);
  pack.add(LampBitmap, dark, art::Depth::Rgb24);
  pack.add(LampBitmap + 1, paint_lit(), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
