// Lever switches seen from the front, as on the jet's overhead and side
// panels: a dark plate, a round bezel with its nut, and one or more levers
// whose bright tips point up (on) or down (off).
#pragma once

#include <cairo.h>

#include <cstdint>

namespace art {

struct ToggleStyle {
  int tips = 1;                 // levers side by side, moved together
  double tip_spacing = 8;       // pixels between neighbouring levers
  double lever_length = 0.36;   // of the bitmap height, from the bezel centre
  double tip_radius = 3.2;
  uint32_t tip_rgb = 0xE8E8E0;  // the bright ball at the lever's end
  uint32_t plate_top = 0x3A3B3D;
  uint32_t plate_bottom = 0x26272A;
  bool screws = true;
};

// Paints the whole bitmap (width x height) of a switch whose lever is up or down.
void paint_toggle_switch(cairo_t* cr, int width, int height, const ToggleStyle& style, bool up);

}  // namespace art
