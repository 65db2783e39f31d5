// A Cairo surface to paint one bitmap on. It starts fully transparent;
// whatever stays transparent becomes the key colour when the picture is
// finished, and nothing painted ever comes out as the key colour.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "image.h"

namespace art {

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The finished bitmap. A pixel less than `threshold` opaque becomes the key;
  // the rest is composited over `matte` (what lies behind the gauge) and kept
  // away from pure black.
  Image finish(uint32_t matte = 0x000000, int threshold = 64) const;

  // Paints an existing bitmap at (x, y), key pixels left transparent.
  void paint_image(const Image& image, int x = 0, int y = 0);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace art
