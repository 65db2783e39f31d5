// The fuel flow dial's geometry and scale, shared by the module (which turns
// both needles through the rows) and by the painter (which places the face's
// ticks and numerals through the same rows).
#pragma once

#include "engine/engine_dial.h"

namespace fuel_flow {

inline constexpr int Width = 68;
inline constexpr int Height = 70;
inline constexpr frame::Size Size{Width, Height};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 68;
// The face is one row taller than the background.
inline constexpr int FaceHeight = 71;
inline constexpr frame::Point DialCentre{33, 34};

// Pounds per hour: from 0 at the left over the top to 3000 at the right,
// 202 degrees in all, the face numbered in hundreds.
inline constexpr frame::CalibrationPoint FuelFlowScale[] = {
    {.value = 0, .towards = {1, 41}},
    {.value = 600, .towards = {22, 3}},
    {.value = 1000, .towards = {53, 6}},
    {.value = 3000, .towards = {66, 40}},
};

}  // namespace fuel_flow
