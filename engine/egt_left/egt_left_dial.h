// The exhaust temperature dial's geometry and scale, shared by the module
// (which turns the needle through the rows) and by the painter (which places
// the face's ticks, numerals, arc and limit marks through the same rows).
#pragma once

#include "engine/engine_dial.h"

namespace egt_left {

inline constexpr int Width = 67;
inline constexpr int Height = 70;
inline constexpr frame::Size Size{Width, Height};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 67;
inline constexpr frame::Point DialCentre{33, 34};

// Degrees: 500 and 900 close together at the right, then over the bottom,
// the left and the top to 1800 at the upper right, 341 degrees in all.
inline constexpr frame::CalibrationPoint EgtScale[] = {
    {.value = 500, .towards = {66, 34}},
    {.value = 900, .towards = {66, 39}},
    {.value = 1200, .towards = {2, 41}},
    {.value = 1400, .towards = {40, 2}},
    {.value = 1800, .towards = {65, 23}},
};

}  // namespace egt_left
