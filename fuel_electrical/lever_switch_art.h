// The lever switch pictures, painted once: the generator switches show them
// as painted, the fuel shutoff switches mirrored left to right.
#pragma once

#include "art/image.h"
#include "art/pack.h"

namespace lever_switch {

struct Pictures {
  art::Image lever_down;  // also the background
  art::Image lever_up;
};

// Lever down or up over the housing: plate edge on the right, dark red in
// the lower left corner.
Pictures paint_generator_switch();

// The same pictures mirrored left to right, pixel for pixel.
Pictures mirrored(const Pictures& pictures);

// The background (the lever-down picture again) and the icon's two states,
// in 8-bit palette colour.
void add_pictures(art::ResourcePack& pack, const Pictures& pictures);

}  // namespace lever_switch
