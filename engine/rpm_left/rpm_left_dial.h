// The rpm dial's geometry and scale, shared by the module (which turns the
// needle through the rows) and by the painter (which places the face's ticks,
// numerals and arc through the same rows).
#pragma once

#include "engine/engine_dial.h"

namespace rpm_left {

inline constexpr int Width = 68;
inline constexpr int Height = 68;
inline constexpr frame::Size Size{Width, Height};
// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 68;
inline constexpr frame::Point DialCentre{34, 34};

// Percent rpm: three quarters of a turn from 0 at the top to 79 at the left,
// then 16 degrees more up to 100.
inline constexpr frame::CalibrationPoint RpmScale[] = {
    {.value = 0, .towards = {34, 2}},
    {.value = 79, .towards = {1, 34}},
    {.value = 100, .towards = {2, 25}},
};

// The small round scale at the upper left of the face: its centre, the
// radius of its ring, and its graduations, evenly round it from the top.
inline constexpr struct {
  double x, y;
} SmallScaleCentre{23.5, 19.5};
inline constexpr double SmallScaleRadius = 6.5;
inline constexpr int SmallScaleGraduations = 10;

}  // namespace rpm_left
