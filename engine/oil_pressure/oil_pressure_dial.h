// The oil pressure dial's geometry and scale, shared by the module (which
// turns both needles through the rows) and by the painter (which places the
// face's ticks, numerals, arc and limit marks through the same rows).
#pragma once

#include "engine/engine_dial.h"

namespace oil_pressure {

inline constexpr int Width = 68;
inline constexpr int Height = 70;
inline constexpr frame::Size Size{Width, Height};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 68;
inline constexpr frame::Point DialCentre{33, 34};

// Pounds per square inch: 0 and 30 a degree and a half apart at the bottom,
// then 67 degrees round to 70 at the lower left.
inline constexpr frame::CalibrationPoint OilPressureScale[] = {
    {.value = 0, .towards = {38, 68}},
    {.value = 30, .towards = {37, 67}},
    {.value = 70, .towards = {5, 50}},
};

}  // namespace oil_pressure
