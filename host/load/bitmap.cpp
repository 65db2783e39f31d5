/*
 * Decodes a BMP by checking the header fields, then the palette of an 8-bit file, then the extent
 * of the pixel data, and only then filling the output. The order matters, as each step leans on
 * the ones before: the size limit keeps the later products small, and the extent check lets the
 * row loop read its source without further bounds tests.
 */
#include "bitmap.h"

namespace panel {

namespace {

uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Assembled lowest byte first, so neither alignment nor the host's byte order matters: the bytes
// 1, 2, 0, 0 give 1 + 2 * 256 = 513.
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

}  // namespace

bool decode_bmp(const uint8_t* data, size_t size, Bitmap& out, std::string& error) {
  // The largest bitmap a gauge may carry; anything bigger is not a gauge picture.
  constexpr int64_t MaxSide = 8192;
  // 54 bytes are the 14-byte file header and a 40-byte info header, enough for the fixed reads
  // below, which end at offset 49.
  if (size < 54 || data[0] != 'B' || data[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t pixel_offset = u32(data + 10);
  const uint32_t header_size = u32(data + 14);
  if (header_size < 40 || 14 + uint64_t(header_size) > size) {
    error = "unsupported BMP header";
    return false;
  }
  const int64_t width = int32_t(u32(data + 18));
  // Held in 64 bits so that negating the lowest 32-bit height cannot overflow.
  const int64_t raw_height = int32_t(u32(data + 22));
  const uint32_t planes = u16(data + 26);
  const uint32_t bits = u16(data + 28);
  const uint32_t compression = u32(data + 30);
  uint32_t colours_used = u32(data + 46);
  const bool top_down = raw_height < 0;
  const int64_t height = top_down ? -raw_height : raw_height;
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
    error = "bad size " + std::to_string(width) + " x " + std::to_string(raw_height);
    return false;
  }
  if (planes != 1 || (bits != 8 && bits != 24)) {
    error = "depth " + std::to_string(bits) + " bits (8-bit palette or 24-bit expected)";
    return false;
  }
  if (compression != 0) {
    error = "compressed BMP";
    return false;
  }
  std::vector<uint32_t> palette;
  if (bits == 8) {
    if (colours_used == 0) colours_used = 256;
    if (colours_used > 256) {
      error = "palette of " + std::to_string(colours_used) + " colours";
      return false;
    }
    const uint64_t palette_at = 14 + uint64_t(header_size);
    if (palette_at + uint64_t(colours_used) * 4 > size || palette_at + uint64_t(colours_used) * 4 > pixel_offset) {
      error = "palette outside the file";
      return false;
    }
    for (uint32_t i = 0; i < colours_used; ++i) {
      const uint8_t* e = data + palette_at + i * 4;
      palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
  // ~3 gives 16.
  const uint64_t stride = (uint64_t(width) * (bits / 8) + 3) & ~uint64_t(3);
  if (uint64_t(pixel_offset) + stride * uint64_t(height) > size) {
    error = "pixel data outside the file";
    return false;
  }
  out.width = int(width);
  out.height = int(height);
  out.depth = int(bits);
  out.pixels.assign(size_t(width * height), 0);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixel_offset + stride * uint64_t(row);
    // Rows are stored bottom first unless the height was negative: of 3 rows, stored row 0 goes to
    // y = 2.
    const int64_t y = top_down ? row : height - 1 - row;
    uint32_t* dst = &out.pixels[size_t(y * width)];
    for (int64_t x = 0; x < width; ++x) {
      if (bits == 24) {
        const uint8_t* p = src + x * 3;
        dst[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        uint8_t index = src[x];
        // The palette may hold fewer than 256 entries, so each index is checked. Failing here
        // leaves out with its size set and its pixels partly filled; callers may use it only when
        // the result is true.
        if (index >= palette.size()) {
          error = "pixel refers to palette entry " + std::to_string(index) + " of " + std::to_string(palette.size());
          return false;
        }
        dst[x] = palette[index];
      }
    }
  }
  return true;
}

}  // namespace panel
