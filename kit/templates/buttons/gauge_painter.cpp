// The @NAME@ buttons' bitmap: a dark plate, the text window's frame and two
// round push buttons marked - and +.
#include "@NAME@_tables.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

using namespace @NAME@_gauge;

// The radius comes from the width alone, so the box should be square. DownButton, 24 wide at (4,
// 8), gives centre (16, 20) and radius 12, with a 3-pixel rim around the inner disc.
void paint_button(cairo_t* cr, frame::Box b, const char* mark) {
  const double cx = b.x + b.width / 2.0, cy = b.y + b.height / 2.0, r = b.width / 2.0;
  art::fill_shaded_disc(cr, cx, cy, r, 0x6A6C70, 0x26282B);
  art::fill_circle(cr, cx, cy, r - 3, 0x3A3C40);
  art::paint_text(cr, mark, cx, cy, 14, 0xE8E8E0, art::SansBold);
}

art::Image paint_plate() {
  art::Canvas c(PlateSize.width, PlateSize.height);
  cairo_t* cr = c.cr();
  art::rounded_rectangle(cr, 0, 0, PlateSize.width, PlateSize.height, 4);
  art::fill_vertical_gradient(cr, 0, PlateSize.height, 0x3A3B3D, 0x26272A);
  // The frame reaches 2 pixels beyond the text window, from x 29 to 61. That leaves one pixel to
  // each button, so widening the window means moving the buttons.
  art::rounded_rectangle(cr, WindowPosition.x - 2, WindowPosition.y - 2, WindowSize.width + 4, WindowSize.height + 4, 2);
  art::set_colour(cr, 0x121314);
  cairo_fill(cr);
  paint_button(cr, DownButton, "-");
  paint_button(cr, UpButton, "+");
  return c.finish();
}

void paint(art::ResourcePack& pack) { pack.add(BackgroundBitmap, paint_plate(), art::Depth::Rgb24); }

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
