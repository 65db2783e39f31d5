// The landing lights switch's bitmaps and size, shared by the declarations, the painter and
// the tests.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace landing_lights {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t LeverBitmap = 0x1100;  // state 0 the levers down (as the background), state 1 up
inline constexpr uint32_t LeverStates = 2;

inline constexpr frame::Size SwitchSize{50, 50};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 50;

}  // namespace landing_lights
