// The radio management display draws nothing but its text: both of its
// bitmaps are the key colour throughout, so whatever lies beneath the gauge
// on the panel shows around the text boxes.
#include "radio_panel_bitmaps.h"

#include "art/pack.h"

namespace {

using namespace radio_panel;

void paint(art::ResourcePack& pack) {
  const art::Image nothing(PanelSize.width, PanelSize.height);
  pack.add(BackgroundBitmap, nothing, art::Depth::Rgb24);
  pack.add(OverlayBitmap, nothing, art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
