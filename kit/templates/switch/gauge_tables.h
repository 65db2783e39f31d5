// The @NAME@ switch's numbers, shared by its declaration and its painter.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace @NAME@_gauge {

// What the lever shows: @TOKEN_MEANING@ (@TOKEN_UNIT@), down at 0, up at 1.
// `panel tokens` lists what else can be read.
inline constexpr uint32_t Token = @TOKEN@;  // @TOKEN_NAME@
// What a click sends: @KEY_EVENT_MEANING@.
inline constexpr uint32_t KeyEvent = @KEY_EVENT@;  // @KEY_EVENT_NAME@

inline constexpr int32_t BackgroundBitmap = 0x1000;  // the lever down
inline constexpr int32_t LeverBitmap = 0x1100;       // state 0 down, 0x1101 state 1 up
inline constexpr uint32_t LeverStates = 2;

inline constexpr frame::Size SwitchSize{40, 44};

}  // namespace @NAME@_gauge
