// The nozzle dial's geometry and bitmap ids, shared by the module and by the
// painter: the needle's calibration (the dial's ticks and numerals are placed
// through the same rows) and the resource ids both name.
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace nozzle_right {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t DialFaceBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;

inline constexpr frame::Size DialSize{72, 73};
inline constexpr frame::Size NeedleSize{38, 13};
inline constexpr frame::Point NeedlePivot{6, 6};
inline constexpr frame::Point DialCentre{35, 35};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 72;

// The one scale of the panel whose values fall in the order of travel:
// clockwise from 0.8 at the upper right, down the right side, over the bottom
// and up the left side to 0 at the upper left, about 31 degrees per tenth.
inline constexpr frame::CalibrationPoint NozzleScale[] = {
    {.value = 0.8, .towards = {65, 17}},
    {.value = 0, .towards = {8, 14}},
};

}  // namespace nozzle_right
