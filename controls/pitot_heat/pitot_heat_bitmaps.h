// The pitot heat switch's bitmaps and size, shared by the declarations, the painter and
// the tests.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace pitot_heat {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t LeverBitmap = 0x1100;  // state 0 the lever down (as the background), state 1 up
inline constexpr uint32_t LeverStates = 2;

inline constexpr frame::Size SwitchSize{31, 34};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 31;

}  // namespace pitot_heat
