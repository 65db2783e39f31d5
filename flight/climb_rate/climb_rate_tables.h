// The vertical speed indicator's bitmaps and scale, shared by the
// declarations and by the painter, which places the face's ticks and numerals
// through the same rows that turn the needle.
#pragma once

#include <cstdint>

#include "frame/element.h"
#include "frame/needle_dial.h"

namespace climb_rate {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t DialFaceBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;
inline constexpr frame::needle_dial::Bitmaps DialBitmaps{BackgroundBitmap, DialFaceBitmap, NeedleBitmap};

inline constexpr frame::Size BackgroundSize{98, 98};
inline constexpr frame::Size DialFaceSize{98, 98};
inline constexpr frame::Size NeedleSize{67, 11};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 98;

inline constexpr frame::Point NeedlePosition{48, 47};
inline constexpr frame::Point NeedlePivot{24, 5};

// Vertical speed in the host's units, increasing clockwise: 0 at 9 o'clock,
// climbs over the top, descents under the bottom, both ends at 3 o'clock.
// 1200, 2500, 5000 and 7000 stand at the numerals 1, 2, 4 and 6.
inline constexpr frame::CalibrationPoint VerticalSpeedScale[] = {
    {.value = -7000, .towards = {97, 48}}, {.value = -6700, .towards = {90, 72}},
    {.value = -5000, .towards = {80, 86}}, {.value = -2500, .towards = {45, 97}},
    {.value = -1200, .towards = {17, 85}}, {.value = 0, .towards = {1, 47}},
    {.value = 1200, .towards = {18, 10}},  {.value = 2500, .towards = {46, 1}},
    {.value = 5000, .towards = {81, 12}},  {.value = 6700, .towards = {90, 25}},
    {.value = 7000, .towards = {97, 46}},
};

}  // namespace climb_rate
