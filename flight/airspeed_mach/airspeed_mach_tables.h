// The airspeed indicator's bitmaps, size and scale, shared by the module
// (which turns both needles through the scale), the painter (which places the
// dial's ticks and numerals through the same rows, so the needle points at the
// figure it means) and the tests.
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace airspeed_mach {

inline constexpr int32_t DialBitmap = 0x1000;         // the background, the whole dial
inline constexpr int32_t SpeedMarkerBitmap = 0x2000;  // the selected-speed marker needle
inline constexpr int32_t OverlayBitmap = 0x2003;      // all key colour: shows nothing
inline constexpr int32_t AirspeedNeedleBitmap = 0x4000;

inline constexpr frame::Size DialSize{122, 120};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 57;

// Both needles turn about the dial centre.
inline constexpr frame::Point DialCentre{60, 56};

// Knots, clockwise from 8 degrees left of the top round to 344 degrees.
inline constexpr frame::CalibrationPoint AirspeedScale[] = {
    {.value = 0, .towards = {54, 14}},
    {.value = 60, .towards = {59, 13}},
    {.value = 100, .towards = {88, 23}},
    {.value = 200, .towards = {89, 91}},
    {.value = 400, .towards = {25, 86}},
    {.value = 700, .towards = {30, 24}},
    {.value = 800, .towards = {48, 15}},
};

// The two windows' amber text, four characters each in a 28 x 12 box.
inline constexpr uint32_t AmberRgb = 0xCA9835;
inline constexpr frame::Size WindowBox{28, 12};
inline constexpr frame::Point MachWindowAt{50, 39};
inline constexpr frame::Point AirspeedWindowAt{54, 62};

}  // namespace airspeed_mach
