// The fire light's bitmap ids and size, shared by the module and by the painter.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace fire_left {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t LampBitmap = 0x1100;  // state 0, dark; 0x1101 state 1, lit
inline constexpr uint32_t LampStates = 2;

inline constexpr frame::Size LampSize{50, 27};

}  // namespace fire_left
