// The landing lights switch: three levers side by side with bright
// yellow-green tips, below the switch body (off) or above it (on).
#include "landing_lights_bitmaps.h"

#include "art/canvas.h"
#include "art/pack.h"
#include "art/switch.h"

namespace {

using namespace landing_lights;

art::Image paint_switch(bool up) {
  art::Canvas c(SwitchSize.width, SwitchSize.height);
  art::ToggleStyle style;
  style.tips = 3;
  style.tip_spacing = 9;
  style.tip_radius = 3.4;
  style.lever_length = 0.34;
  style.tip_rgb = 0xB4E61E;
  art::paint_toggle_switch(c.cr(), SwitchSize.width, SwitchSize.height, style, up);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image down = paint_switch(false);
  pack.add(BackgroundBitmap, down, art::Depth::Palette8);
  pack.add(LeverBitmap, down, art::Depth::Palette8);
  pack.add(LeverBitmap + 1, paint_switch(true), art::Depth::Palette8);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
