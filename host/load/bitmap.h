// Bitmaps as the modules carry them: Windows device-independent bitmaps,
// 24-bit or 8-bit with a palette, decoded into 0xRRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panel {

struct Bitmap {
  int width = 0;
  int height = 0;
  int depth = 0;                 // 8 or 24, as stored
  std::vector<uint32_t> pixels;  // 0xRRGGBB from the top-left, row by row; 0 is the key colour
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Decodes a BMP file held in memory. On a malformed file returns false and
// says why in `error`; nothing is read outside [data, data + size).
bool decode_bmp(const uint8_t* data, size_t size, Bitmap& out, std::string& error);

}  // namespace panel
