// The angle-of-attack dial's bitmaps and scale, shared by the declarations and
// by the painter, which places the face's ticks, numerals and band through the
// same rows that turn the needle. Its bitmaps are numbered apart from the
// other dials'.
#pragma once

#include <cstdint>

#include "frame/element.h"
#include "frame/needle_dial.h"

namespace aoa_gauge {

inline constexpr int32_t BackgroundBitmap = 0x100;
inline constexpr int32_t DialFaceBitmap = 0x110;
inline constexpr int32_t NeedleBitmap = 0x111;
inline constexpr frame::needle_dial::Bitmaps DialBitmaps{BackgroundBitmap, DialFaceBitmap, NeedleBitmap};

inline constexpr frame::Size BackgroundSize{68, 68};
inline constexpr frame::Size DialFaceSize{68, 68};
inline constexpr frame::Size NeedleSize{42, 13};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 241;

inline constexpr frame::Point NeedlePosition{33, 33};
inline constexpr frame::Point NeedlePivot{6, 6};

// Angle of attack in the host's units (32767 at none, less as it grows):
// the high angles crowd into the upper left, the low ones spread clockwise
// from the top round to the lower left.
inline constexpr frame::CalibrationPoint AngleOfAttackScale[] = {
    {.value = 0, .towards = {17, 14}},
    {.value = 2000, .towards = {19, 15}},
    {.value = 18000, .towards = {39, 11}},
    {.value = 32767, .towards = {14, 49}},
};

// The face is graduated in angle-of-attack units over the scale's wide
// stretch: 0 at 32767, 1.0 at 18000 near the top. Beyond 1.0 the crowded
// stretch carries the warning band instead of figures.
inline constexpr double UnitsZero = 32767;
inline constexpr double UnitsOne = 18000;
constexpr double host_value_of_units(double units) { return UnitsZero + units * (UnitsOne - UnitsZero); }

}  // namespace aoa_gauge
