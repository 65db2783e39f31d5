// The angle-of-attack indexer: a grey-mauve plate with three dark windows,
// the downward chevron, the ring and the upward chevron drawn in them as pale
// outlines; and each symbol lit in its colour, alone on black, shaped to
// cover its outline.
#include <cmath>

#include "aoa_indexer_layout.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using namespace aoa_indexer;

constexpr uint32_t PlateTopRgb = 0x7A6C7A;
constexpr uint32_t PlateBottomRgb = 0x5A4E5C;
constexpr uint32_t WindowRgb = 0x1E1A20;
constexpr uint32_t WindowRimRgb = 0x3E3440;
constexpr uint32_t OutlineRgb = 0xC8C0CC;

constexpr double ChevronHalfWidth = 7.5;
constexpr double ChevronArm = 4.4;  // the arms' vertical thickness
constexpr double ChevronDepth = 7.6;  // from the arms' ends to the point
constexpr double RingOuter = 7.0;
constexpr double RingInner = 4.2;

double centre_x(const frame::Box& b) { return b.x + b.width / 2.0; }
double centre_y(const frame::Box& b) { return b.y + b.height / 2.0; }

// A chevron centred in its window; `down` points it downward (a V).
void chevron_path(cairo_t* cr, const frame::Box& window, bool down) {
  const double cx = centre_x(window), cy = centre_y(window);
  const double s = down ? 1 : -1;  // the direction of the point
  const double ends = cy - s * (ChevronDepth + ChevronArm) / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - ChevronHalfWidth, ends);
  cairo_line_to(cr, cx, ends + s * ChevronDepth);
  cairo_line_to(cr, cx + ChevronHalfWidth, ends);
  cairo_line_to(cr, cx + ChevronHalfWidth, ends + s * ChevronArm);
  cairo_line_to(cr, cx, ends + s * (ChevronDepth + ChevronArm));
  cairo_line_to(cr, cx - ChevronHalfWidth, ends + s * ChevronArm);
  cairo_close_path(cr);
}

void ring_path(cairo_t* cr, const frame::Box& window) {
  const double cx = centre_x(window), cy = centre_y(window);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, RingOuter, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, cx, cy, RingInner, 2 * M_PI, 0);
}

using SymbolPath = void (*)(cairo_t* cr);
void top_chevron(cairo_t* cr) { chevron_path(cr, TopWindow, true); }
void ring(cairo_t* cr) { ring_path(cr, MiddleWindow); }
void bottom_chevron(cairo_t* cr) { chevron_path(cr, BottomWindow, false); }

void paint_window(cairo_t* cr, const frame::Box& w) {
  art::rounded_rectangle(cr, w.x + 0.5, w.y + 0.5, w.width - 1, w.height - 1, 2);
  art::set_colour(cr, WindowRgb);
  cairo_fill_preserve(cr);
  art::set_colour(cr, WindowRimRgb);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

art::Image paint_plate() {
  art::Canvas c(PlateSize.width, PlateSize.height);
  cairo_t* cr = c.cr();
  art::rounded_rectangle(cr, 0, 0, PlateSize.width, PlateSize.height, 3);
  art::fill_vertical_gradient(cr, 0, PlateSize.height, PlateTopRgb, PlateBottomRgb);
  for (const frame::Box& w : {TopWindow, MiddleWindow, BottomWindow}) paint_window(cr, w);
  for (SymbolPath symbol : {top_chevron, ring, bottom_chevron}) {
    symbol(cr);
    art::set_colour(cr, OutlineRgb);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
  }
  return c.finish();
}

// The symbol filled in its colour, its edge stroked wide enough to cover the
// plate's outline; the edge blends into the window's dark glass.
art::Image paint_lit(SymbolPath symbol, uint32_t rgb) {
  art::Canvas c(PlateSize.width, PlateSize.height);
  cairo_t* cr = c.cr();
  symbol(cr);
  art::set_colour(cr, rgb);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
  return c.finish(WindowRgb);
}

void paint(art::ResourcePack& pack) {
  const art::Image dark(PlateSize.width, PlateSize.height);  // all key colour: the light is off
  pack.add(PlateBitmap, paint_plate(), art::Depth::Palette8);
  pack.add(BottomChevronBitmap, dark, art::Depth::Palette8);
  pack.add(BottomChevronBitmap + 1, paint_lit(bottom_chevron, AmberRgb), art::Depth::Palette8);
  pack.add(TopChevronBitmap, dark, art::Depth::Palette8);
  pack.add(TopChevronBitmap + 1, paint_lit(top_chevron, RedRgb), art::Depth::Palette8);
  pack.add(RingBitmap, dark, art::Depth::Palette8);
  pack.add(RingBitmap + 1, paint_lit(ring, GreenRgb), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
