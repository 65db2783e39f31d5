// The landing gear panel's bitmaps, shared by its declarations and its
// painter: the resource ids (each icon's states follow its first id) and the
// places on the 98 x 124 panel the pictures and the mouse areas agree on.
#pragma once

#include <cstdint>

#include "frame/geometry.h"

namespace landing_gear {

inline constexpr int32_t Background = 0x1000;
inline constexpr int32_t GreenLamps = 0x1100;  // 0x1100 off, 0x1101 lit
inline constexpr int32_t RedLamps = 0x1200;    // 0x1200 off, 0x1201 lit
inline constexpr int32_t Handle = 0x1300;      // 0x1300 up, 0x1301 down
inline constexpr int32_t Warning = 0x1400;     // 0x1400 off, 0x1401 the red handle, up

inline constexpr frame::Size PanelSize{98, 124};

// The three lamps, green and red alike: the middle one higher.
inline constexpr frame::Point LampCentres[] = {{15, 42}, {43, 26}, {72, 42}};

// The slot the handle runs in, and the handle's box in its up position; down,
// the same picture stands 22 pixels lower and 1 pixel left.
inline constexpr frame::Box HandleSlot{32, 45, 28, 74};
inline constexpr frame::Box HandleUp{32, 46, 25, 56};  // x 32 to 56, y 46 to 101
inline constexpr frame::Point HandleDownShift{-1, 22};

// The striped square with the red down lock override button.
inline constexpr frame::Box OverrideButton{61, 87, 32, 32};

}  // namespace landing_gear
