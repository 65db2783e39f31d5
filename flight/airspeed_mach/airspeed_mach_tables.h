// The airspeed scale, shared by the module (which turns both needles through
// it) and by the painter (which places the dial's ticks and numerals through
// the same rows, so the needle points at the figure it means).
#pragma once

#include "frame/element.h"

namespace airspeed_mach {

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

inline constexpr uint32_t AmberRgb = 0xCA9835;

}  // namespace airspeed_mach
