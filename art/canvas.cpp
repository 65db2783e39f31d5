/*
 * Pairs a Cairo ARGB32 surface with one drawing context and converts between its premultiplied
 * pixels and bitmaps in which 0 means nothing. Callers draw through the context, and finishing
 * reads the surface beneath it without altering the painting. Both objects belong to the canvas
 * and go in reverse order of creation.
 */
#include "canvas.h"

#include <algorithm>
#include <cstring>

namespace art {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

Image Canvas::finish(uint32_t matte, int threshold) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  Image out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t p;
      std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      int a = int(p >> 24);
      // The skipped pixel keeps the 0 that the new Image was filled with, which is the key.
      if (a < threshold) continue;
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        int shift = 16 - 8 * c;
        int premultiplied = int((p >> shift) & 0xFF);
        int behind = int((matte >> shift) & 0xFF);
        // Cairo has already multiplied the colour by its alpha, so only the matte is weighted
        // here. White at alpha 128 is stored as 128, and over a matte channel of 64 gives 128 + 64
        // * 127 / 255 = 159.
        rgb[c] = std::clamp(premultiplied + behind * (255 - a) / 255, 0, 255);
      }
      uint32_t colour = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | uint32_t(rgb[2]);
      out.at(x, y) = colour == 0 ? 0x010101 : colour;
    }
  }
  return out;
}

void Canvas::paint_image(const Image& image, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i) {
      uint32_t c = image.at(i, j);
      uint32_t p = c == 0 ? 0u : (0xFF000000u | c);
      std::memcpy(data + size_t(j) * size_t(stride) + size_t(i) * 4, &p, 4);
    }
  // Cairo must be told that the pixels were written behind its back before it uses the surface as
  // a source.
  cairo_surface_mark_dirty(s);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, s, x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(s);
}

}  // namespace art
