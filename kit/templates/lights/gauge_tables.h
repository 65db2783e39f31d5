// The @NAME@ light's numbers, shared by its declaration and its painter.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace @NAME@_gauge {

// @TOKEN_MEANING@ (@TOKEN_UNIT@): the lamp is lit while it is not 0.
// `panel tokens` lists what else can be read.
inline constexpr uint32_t Token = @TOKEN@;  // @TOKEN_NAME@

inline constexpr int32_t BackgroundBitmap = 0x1000;  // the unlit lamp and its housing
inline constexpr int32_t LampBitmap = 0x1100;        // state 0, all key colour; 0x1101 state 1, lit
inline constexpr uint32_t LampStates = 2;

inline constexpr frame::Size BackgroundSize{60, 30};
inline constexpr frame::Size LampSize{60, 30};

inline constexpr uint32_t LitRgb = 0xF2B233;  // amber
inline constexpr char Legend[] = "@LEGEND@";

}  // namespace @NAME@_gauge
