// The @NAME@ switch's bitmaps: the lever down (the background and state 0)
// and up (state 1).
#include "@NAME@_tables.h"
#include "art/canvas.h"
#include "art/pack.h"
#include "art/switch.h"

namespace {

using namespace @NAME@_gauge;

art::Image paint_switch(bool up) {
  art::Canvas c(SwitchSize.width, SwitchSize.height);
  art::paint_toggle_switch(c.cr(), SwitchSize.width, SwitchSize.height, art::ToggleStyle{}, up);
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
