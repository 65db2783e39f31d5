// A finished bitmap as a module stores it: opaque 24-bit colours in which
// pure black (0x000000) is the key colour, "nothing here".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major from the top-left

  Image() = default;
  Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Image&) const = default;
};

// A copy of the w x h region at (x, y); pixels outside the source are key.
Image crop(const Image& source, int x, int y, int w, int h);

// Every pixel that is not pure black replaced by `colour` (which must not be black).
Image fill_shown(const Image& source, uint32_t colour);

// The picture mirrored left to right, pixel for pixel.
Image mirrored_left_right(const Image& source);

enum class Depth { Palette8, Rgb24 };

// Windows device-independent bitmap files.
std::vector<uint8_t> encode_bmp(const Image& image, Depth depth);

// The distinct colours of an image reduced to at most 256 for a palette.
// Pure black stays exactly black and nothing else becomes black.
std::vector<uint32_t> palette_for(const Image& image);

// The image with its colours reduced to at most `colours` besides the key,
// each pixel replaced by the nearest colour kept. A picture reduced this way
// goes into a palette bitmap unchanged, and so do pictures derived from it
// that add no more than the colours held back.
Image reduced_colours(const Image& image, size_t colours);

// For looking at the pictures while painting them.
void write_png(const Image& image, const std::string& path);

}  // namespace art
