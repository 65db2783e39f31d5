// The 19 x 40 lever switch that the fuel shutoff and generator gauges share:
// its bitmaps (one picture set, painted once, the shutoff switches' mirrored)
// and where its halves lie. The switches' declarations and their painters
// read the same numbers.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace lever_switch {

inline constexpr frame::Size Background{19, 40};

// Bitmap resource ids. The background is the lever-down picture; the icon's
// two states lie over it.
namespace resource {
inline constexpr int32_t Background = 0x1000;
inline constexpr int32_t LeverDown = 0x1100;  // icon state 0
inline constexpr int32_t LeverUp = 0x1101;    // icon state 1
}  // namespace resource

inline constexpr uint32_t IconStates = 2;

// The space above the housing that the lever swings into, and the two halves
// a click is told apart by: the upper one holds the raised knob, the lower
// one the lowered knob.
inline constexpr int SwingRows = 15;
inline constexpr frame::Box UpperHalf{0, 0, 19, 20};
inline constexpr frame::Box LowerHalf{0, 20, 19, 20};

}  // namespace lever_switch
