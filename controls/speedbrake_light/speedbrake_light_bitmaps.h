// The speed brake light's bitmaps and size, shared by the declarations, the painter and
// the tests.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace speedbrake_light {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t LegendBitmap = 0x1100;  // state 0 dark (all key colour), state 1 lit
inline constexpr uint32_t LegendStates = 2;

inline constexpr frame::Size LegendSize{38, 11};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 38;

}  // namespace speedbrake_light
