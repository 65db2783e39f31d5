// Bitmaps for the host's test modules: small, plain pictures whose pixels
// the tests can predict.
#include "art/canvas.h"
#include "art/pack.h"
#include "art/paint.h"

namespace {

art::Image solid(int w, int h, uint32_t colour) { return art::Image(w, h, colour); }

void paint(art::ResourcePack& pack) {
  pack.add(0x1000, solid(40, 40, 0x404040), art::Depth::Rgb24);
  pack.add(0x1100, solid(40, 40, 0x0000FF), art::Depth::Palette8);
  pack.add(0x1101, solid(40, 40, 0x00FF00), art::Depth::Palette8);
  pack.add(0x1102, solid(40, 40, 0xFF0000), art::Depth::Palette8);
  // A needle pointing right from its pivot (2, 2).
  art::Image needle(20, 5);
  for (int x = 0; x < 20; ++x)
    for (int y = 1; y < 4; ++y) needle.at(x, y) = 0xFFFFFF;
  pack.add(0x1200, needle, art::Depth::Rgb24);
  // A strip of ten 13-pixel cells, cell i filled with grey level 20 * (i + 1).
  art::Image strip(13, 130);
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 13; ++x) {
      uint32_t level = uint32_t(20 * (y / 13 + 1));
      strip.at(x, y) = level << 16 | level << 8 | level;
    }
  pack.add(0x2000, strip, art::Depth::Rgb24);
  pack.add(0x2003, solid(13, 13, 0x010101), art::Depth::Rgb24);
#ifdef TEST_WIDE_BITMAP
  // A lamp as wide as a bitmap may be.
  pack.add(0x1400, solid(8192, 2, 0xFF0000), art::Depth::Rgb24);
#endif
#ifdef TEST_MALFORMED_BITMAP
  // A bitmap cut short: its header promises more pixels than it carries.
  auto bmp = art::encode_bmp(solid(40, 40, 0x00FF00), art::Depth::Rgb24);
  bmp.resize(200);
  pack.add_encoded(0x1300, bmp);
#endif
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
