// The cabin altitude dial's bitmaps and scale, shared by the declarations and
// by the painter, which places the dial's ticks and numerals through the same
// rows that turn the needle.
#pragma once

#include <cstdint>

#include "frame/element.h"
#include "frame/needle_dial.h"

namespace cabin_altitude {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t DialFaceBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;
inline constexpr frame::needle_dial::Bitmaps DialBitmaps{BackgroundBitmap, DialFaceBitmap, NeedleBitmap};

inline constexpr frame::Size BackgroundSize{57, 53};
inline constexpr frame::Size DialFaceSize{57, 53};
inline constexpr frame::Size NeedleSize{43, 11};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 57;

inline constexpr frame::Point NeedlePosition{27, 25};
inline constexpr frame::Point NeedlePivot{16, 5};

// Feet, clockwise from the bottom: the first 16000 ft spread over the lower
// left, the rest up to 50000 ft over the top.
inline constexpr frame::CalibrationPoint CabinAltitudeScale[] = {
    {.value = 0, .towards = {32, 52}},
    {.value = 8000, .towards = {3, 43}},
    {.value = 16000, .towards = {1, 13}},
    {.value = 50000, .towards = {56, 35}},
};

}  // namespace cabin_altitude
