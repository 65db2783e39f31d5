// Pictures for the window's tests: PNG files and Cairo surfaces as plain
// pixel arrays, and where two of them differ.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel::test {

// Opaque pixels as 0xRRGGBB.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool empty() const { return width == 0 || height == 0; }
};

// An empty image when the file cannot be read as a PNG.
Image load_png(const std::string& path);
// An ARGB32 or RGB24 surface's pixels (alpha dropped).
Image image_of(cairo_surface_t* surface);
// The part of `image` at (x, y) of size w x h (which must lie inside).
Image crop(const Image& image, int x, int y, int w, int h);

struct Difference {
  long count = 0;                  // pixels whose channels differ by more than the tolerance
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the box around them (x1, y1 past the last)
  bool none() const { return count == 0; }
};
// Pixel by pixel, two images of one size.
Difference difference(const Image& a, const Image& b, int tolerance = 0);

// A fresh empty folder for one test.
std::string new_temp_folder();

}  // namespace panel::test
