#include "engine_dial_art.h"

#include <cmath>

#include "art/canvas.h"

namespace engine_dial {

void paint_face_disc(cairo_t* cr, frame::Point centre, const FaceStyle& s) {
  art::fill_shaded_disc(cr, centre.x, centre.y, s.radius, s.rim_light, s.rim_dark);
  const double inner = s.radius - s.rim_width;
  cairo_new_path(cr);
  cairo_arc(cr, centre.x, centre.y, inner, 0, 2 * M_PI);
  art::fill_vertical_gradient(cr, centre.y - inner, centre.y + inner, s.face_top, s.face_bottom);
  // A thin dark line where the face meets the rim.
  art::stroke_circle(cr, centre.x, centre.y, inner, 0.6, 0x0C0C0C);
}

void paint_hub_ring(cairo_t* cr, frame::Point centre, double radius) {
  art::fill_shaded_disc(cr, centre.x, centre.y, radius, 0x3A3A3A, 0x101010);
}

art::Image paint_needle(char letter) {
  art::Canvas c(NeedleWidth, NeedleHeight);
  cairo_t* cr = c.cr();
  const double px = NeedlePivot.x, py = NeedlePivot.y;

  // A grey hub and collar to x 16, then a straight white pointer from x 17 to
  // 35, centred on the line through the pivot so that the needle points
  // exactly along its calibrated direction.
  cairo_rectangle(cr, px, py - 2, 17 - px, 4);
  art::set_colour(cr, 0x8E8E90);
  cairo_fill(cr);
  art::fill_pointer(cr, py, 17, 35, 36, 1.5, White);
  art::fill_shaded_disc(cr, px, py, 5.8, 0xA8A8AA, 0x6C6C70);

  if (letter != 0) {
    // The root carries the letter between x 14 and 18 on grey, so that it reads.
    cairo_new_path(cr);
    cairo_move_to(cr, 11, py - 3.8);
    cairo_line_to(cr, 18.5, py - 3.2);
    cairo_line_to(cr, 18.5, py + 3.2);
    cairo_line_to(cr, 11, py + 3.8);
    cairo_close_path(cr);
    art::fill_vertical_gradient(cr, py - 6, py + 6, 0x8C8C8C, 0x4E4E4E);
    // Turned a quarter clockwise in the bitmap: the host turns the needle a
    // quarter back when it points up, and the letter then stands upright.
    const std::string text(1, letter);
    cairo_save(cr);
    cairo_translate(cr, 16.2, py);
    cairo_rotate(cr, M_PI / 2);
    art::paint_text(cr, text, 0, 0, 6.4, White, art::SansBold);
    cairo_restore(cr);
  }
  return c.finish();
}

void add_dial_bitmaps(art::ResourcePack& pack, int width, int height, const art::Image& face, int needles) {
  // All key colour: the background draws nothing and only gives the gauge its extent.
  pack.add(BackgroundBitmap, art::Image(width, height), art::Depth::Rgb24);
  pack.add(FaceBitmap, face, art::Depth::Rgb24);
  if (needles == 1) {
    pack.add(FirstNeedleBitmap, paint_needle(), art::Depth::Rgb24);
  } else {
    pack.add(FirstNeedleBitmap, paint_needle('L'), art::Depth::Rgb24);
    pack.add(SecondNeedleBitmap, paint_needle('R'), art::Depth::Rgb24);
  }
}

}  // namespace engine_dial
