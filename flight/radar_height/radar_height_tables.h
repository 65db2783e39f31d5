// The radar altimeter's bitmaps and scale, shared by the declarations and by
// the painter, which places the face's ticks and numerals through the same
// rows that turn the needle.
#pragma once

#include <cstdint>

#include "frame/element.h"
#include "frame/needle_dial.h"

namespace radar_height {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t DialFaceBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;
inline constexpr frame::needle_dial::Bitmaps DialBitmaps{BackgroundBitmap, DialFaceBitmap, NeedleBitmap};

inline constexpr frame::Size BackgroundSize{68, 68};
inline constexpr frame::Size DialFaceSize{73, 69};
inline constexpr frame::Size NeedleSize{38, 13};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 73;

inline constexpr frame::Point NeedlePosition{34, 34};
inline constexpr frame::Point NeedlePivot{6, 6};

// Height in whole metres on a dial graduated in feet: the rows stand at 0,
// 400, 1000, 3000 and 5000 ft.
inline constexpr frame::CalibrationPoint HeightScale[] = {
    {.value = 0, .towards = {34, 1}},
    {.value = 122, .towards = {45, 67}},
    {.value = 305, .towards = {1, 40}},
    {.value = 914, .towards = {2, 22}},
    {.value = 1524, .towards = {12, 8}},
};

inline constexpr double FeetPerMetre = 3.28084;

}  // namespace radar_height
