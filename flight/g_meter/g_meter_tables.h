// The accelerometer's bitmaps and scale, shared by the declarations and by
// the painter, which places the face's ticks and numerals through the same
// rows that turn the needle.
#pragma once

#include <cstdint>

#include "frame/element.h"
#include "frame/needle_dial.h"

namespace g_meter {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t DialFaceBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;
inline constexpr frame::needle_dial::Bitmaps DialBitmaps{BackgroundBitmap, DialFaceBitmap, NeedleBitmap};

inline constexpr frame::Size BackgroundSize{92, 92};
inline constexpr frame::Size DialFaceSize{92, 92};
inline constexpr frame::Size NeedleSize{38, 13};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 92;

inline constexpr frame::Point NeedlePosition{50, 49};
inline constexpr frame::Point NeedlePivot{6, 6};

// Load factor at 1200 per g, linear at about 34 per degree: 0 g just below
// 9 o'clock, 4 g upper right, 6 g just below 3 o'clock.
inline constexpr frame::CalibrationPoint LoadFactorScale[] = {
    {.value = 0, .towards = {5, 59}},
    {.value = 4800, .towards = {81, 10}},
    {.value = 7200, .towards = {90, 63}},
};

inline constexpr double UnitsPerG = 1200;

}  // namespace g_meter
