// The pitot heat switch: one lever with a bright tip, down (off) or up (on).
#include "art/canvas.h"
#include "art/pack.h"
#include "art/switch.h"

namespace {

art::Image paint_switch(bool up) {
  art::Canvas c(31, 34);
  art::ToggleStyle style;
  style.tip_radius = 2.6;
  style.lever_length = 0.33;
  art::paint_toggle_switch(c.cr(), 31, 34, style, up);
  return c.finish();
}

void paint(art::ResourcePack& pack) {
  const art::Image down = paint_switch(false);
  pack.add(0x1000, down, art::Depth::Rgb24);
  pack.add(0x1100, down, art::Depth::Rgb24);
  pack.add(0x1101, paint_switch(true), art::Depth::Rgb24);
}

}  // namespace

int main(int argc, char** argv) { return art::run_painter(argc, argv, paint); }
