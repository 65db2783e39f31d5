// The hydraulic strip's geometry and bitmap ids, shared by the module and by
// the painter: each dial's needle calibration (the dial's ticks and numerals
// are placed through the same rows) and the resource ids both name.
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace hydraulics {

inline constexpr int32_t PanelBitmap = 0x1000;
inline constexpr int32_t DialFacesBitmap = 0x1100;
inline constexpr int32_t NeedleBitmap = 0x1101;

inline constexpr frame::Size StripSize{109, 44};
inline constexpr frame::Size NeedleSize{18, 8};
inline constexpr frame::Point NeedlePivot{4, 4};

inline constexpr frame::Point LeftDialCentre{26, 21};
inline constexpr frame::Point RightDialCentre{85, 21};

// Both scales start at the right, run clockwise over the bottom and end at
// the left: 0 to 10 over about 75 degrees, 10 to 40 over 87.
inline constexpr frame::CalibrationPoint LeftScale[] = {
    {.value = 0, .towards = {43, 26}},
    {.value = 10, .towards = {26, 40}},
    {.value = 40, .towards = {7, 22}},
};
inline constexpr frame::CalibrationPoint RightScale[] = {
    {.value = 0, .towards = {102, 25}},
    {.value = 10, .towards = {85, 40}},
    {.value = 40, .towards = {67, 22}},
};

}  // namespace hydraulics
