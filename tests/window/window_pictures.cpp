/*
 * Surfaces and PNG files both pass through image_of, which packs them into rows without padding,
 * so crop and difference can index by width alone. A failed load comes out as an empty image, and
 * two empty images compare as equal.
 */
#include "window_pictures.h"

#include "../scratch_folders.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace panel::test {

Image image_of(cairo_surface_t* surface) {
  Image image;
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return image;
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(surface);
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Stride is in bytes and may exceed width * 4, so each row start is computed from it.
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < image.width; ++x) image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = row[x] & 0xFFFFFF;
  }
  return image;
}

Image load_png(const std::string& path) {
  // Failure yields an error surface, not null; image_of turns it into an empty image, and it is
  // still destroyed.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  Image image = image_of(s);
  cairo_surface_destroy(s);
  return image;
}

Image crop(const Image& image, int x, int y, int w, int h) {
  Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.pixels[size_t(j) * size_t(w) + size_t(i)] = image.at(x + i, y + j);
  return out;
}

Difference difference(const Image& a, const Image& b, int tolerance) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    // Makes none() false at any tolerance, while the box stays all zero.
    d.count = LONG_MAX;
    return d;
  }
  // The box starts inside out so the first hit sets every edge: a lone pixel at (3, 5) gives 3, 5,
  // 4, 6.
  d.x0 = a.width;
  d.y0 = a.height;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.at(x, y), q = b.at(x, y);
      if (p == q) continue;
      // The largest channel gap counts, not the sum: 0x102030 against 0x122232 gives 2.
      int worst = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
      if (worst <= tolerance) continue;
      ++d.count;
      d.x0 = std::min(d.x0, x);
      d.y0 = std::min(d.y0, y);
      d.x1 = std::max(d.x1, x + 1);
      d.y1 = std::max(d.y1, y + 1);
    }
  if (d.count == 0) d.x0 = d.y0 = 0;
  return d;
}

std::string new_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "window_test.XXXXXX").string();
  // mkdtemp writes the real name over the X's in place.
  if (!mkdtemp(pattern.data())) return {};
  remove_when_the_test_ends(pattern);
  return pattern;
}

}  // namespace panel::test
