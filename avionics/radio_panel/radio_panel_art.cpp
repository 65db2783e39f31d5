// The radio management display draws nothing but its text: both of its
// bitmaps are the key colour throughout, so whatever lies beneath the gauge
// on the panel shows around the text boxes.
#include "art/pack.h"

namespace {

constexpr int Width = 80;
constexpr int Height = 150;

void paint(art::ResourcePack& pack) {
  const art::Image nothing(Width, Height);
  pack.add(0x1000, nothing, art::Depth::Rgb24);
  pack.add(0x1001, nothing, art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
