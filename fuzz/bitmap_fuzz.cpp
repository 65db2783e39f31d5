// The BMP decoder on arbitrary bytes: a bitmap note of a module file.
#include <cstddef>
#include <cstdint>

#include "host/load/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel::Bitmap bitmap;
  std::string error;
  if (panel::decode_bmp(data, size, bitmap, error)) {
    // What the host reads of a decoded bitmap: every pixel.
    uint32_t all = 0;
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x) all |= bitmap.at(x, y);
    if (all > 0xFFFFFF) __builtin_trap();
  }
  return 0;
}
