#include "cursors.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace panel {

namespace {

// A white arrow with a black rim, pointing up or down, its hot spot at the tip.
SDL_Cursor* painted_arrow(bool up) {
  constexpr int Size = 24;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size, Size);
  cairo_t* cr = cairo_create(s);
  if (!up) {
    cairo_translate(cr, 0, Size);
    cairo_scale(cr, 1, -1);
  }
  // Tip at the top, a broad head, a shaft below.
  cairo_move_to(cr, 12, 1.5);
  cairo_line_to(cr, 21, 11);
  cairo_line_to(cr, 15.5, 11);
  cairo_line_to(cr, 15.5, 22);
  cairo_line_to(cr, 8.5, 22);
  cairo_line_to(cr, 8.5, 11);
  cairo_line_to(cr, 3, 11);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);

  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(s), Size, Size, 32,
                                                           cairo_image_surface_get_stride(s), SDL_PIXELFORMAT_ARGB8888);
  SDL_Cursor* cursor = nullptr;
  if (pixels) {
    // Cairo's pixels are premultiplied; SDL wants them straight. The arrow is
    // black and white, so the colour of each edge pixel is undone from its cover.
    auto* p = static_cast<uint32_t*>(pixels->pixels);
    const int words = pixels->pitch / 4;
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        uint32_t& v = p[y * words + x];
        const uint32_t a = v >> 24;
        if (a == 0 || a == 255) continue;
        auto unmultiply = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        v = a << 24 | unmultiply((v >> 16) & 0xFF) << 16 | unmultiply((v >> 8) & 0xFF) << 8 | unmultiply(v & 0xFF);
      }
    cursor = SDL_CreateColorCursor(pixels, Size / 2, up ? 1 : Size - 2);
    SDL_FreeSurface(pixels);
  }
  cairo_surface_destroy(s);
  return cursor;
}

}  // namespace

Cursors::Cursors() {
  for (int i = 0; i < SDL_NUM_SYSTEM_CURSORS; ++i) system_[i] = SDL_CreateSystemCursor(SDL_SystemCursor(i));
  up_arrow_ = painted_arrow(true);
  down_arrow_ = painted_arrow(false);
}

Cursors::~Cursors() {
  SDL_SetCursor(SDL_GetDefaultCursor());
  for (SDL_Cursor* c : system_)
    if (c) SDL_FreeCursor(c);
  if (up_arrow_) SDL_FreeCursor(up_arrow_);
  if (down_arrow_) SDL_FreeCursor(down_arrow_);
}

void Cursors::show(SDL_Cursor* cursor) {
  if (!cursor) cursor = system_[SDL_SYSTEM_CURSOR_ARROW];
  if (!cursor || cursor == current_) return;
  SDL_SetCursor(cursor);
  current_ = cursor;
}

void Cursors::show_gauge_cursor(frame::Cursor cursor) {
  switch (cursor) {
    case frame::Cursor::Hand: show(system_[SDL_SYSTEM_CURSOR_HAND]); break;
    // Where no arrow could be painted, the system's up-and-down shape says the same.
    case frame::Cursor::UpArrow: show(up_arrow_ ? up_arrow_ : system_[SDL_SYSTEM_CURSOR_SIZENS]); break;
    case frame::Cursor::DownArrow: show(down_arrow_ ? down_arrow_ : system_[SDL_SYSTEM_CURSOR_SIZENS]); break;
    default: show(system_[SDL_SYSTEM_CURSOR_ARROW]); break;
  }
}

void Cursors::show_system(SDL_SystemCursor shape) { show(system_[shape]); }

}  // namespace panel
