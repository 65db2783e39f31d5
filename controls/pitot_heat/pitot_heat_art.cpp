// The pitot heat switch: one lever with a bright tip, down (off) or up (on).
#include "pitot_heat_bitmaps.h"

#include "art/canvas.h"
#include "art/pack.h"
#include "art/switch.h"

namespace {

using namespace pitot_heat;

art::Image paint_switch(bool up) {
  art::Canvas c(SwitchSize.width, SwitchSize.height);
  art::ToggleStyle style;
  style.tip_radius = 2.6;
  style.lever_length = 0.33;
  art::paint_toggle_switch(c.cr(), SwitchSize.width, SwitchSize.height, style, up);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image down = paint_switch(false);
  pack.add(BackgroundBitmap, down, art::Depth::Rgb24);
  pack.add(LeverBitmap, down, art::Depth::Rgb24);
  pack.add(LeverBitmap + 1, paint_switch(true), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
