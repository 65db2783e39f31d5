// The flap dial, shared by the module and by its painter: the resource ids,
// the needle's pivot and calibration (the painter places the dial's marks
// through the same rows), and the dial's marks in flap units.
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace flap_position {

inline constexpr int32_t Nothing = 0x1000;   // 68 x 70, all key colour
inline constexpr int32_t DialFace = 0x1100;  // 66 x 70
inline constexpr int32_t Needle = 0x1101;    // 38 x 13, pivot (6, 6)

inline constexpr frame::Size NothingSize{68, 70};
inline constexpr frame::Size FaceSize{66, 70};
inline constexpr frame::Size NeedleSize{38, 13};
inline constexpr frame::Point DialCentre{32, 32};
inline constexpr frame::Point NeedlePivot{6, 6};

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 66;

// Flap units, 0 up to 16384 fully extended, clockwise from just left of the top.
inline constexpr frame::CalibrationPoint FlapScale[] = {
    {.value = 0, .towards = {30, 1}},
    {.value = 8000, .towards = {64, 31}},
    {.value = 16384, .towards = {34, 67}},
};

// The three places the needle ever stands.
inline constexpr double ShownUp = 0;
inline constexpr double ShownSixty = 9600;
inline constexpr double ShownDown = 16384;

// The figures 20 to 80 stand at 160 units per percent, where the needle's
// middle position falls on the 60 mark; UP and DOWN at the scale's ends.
inline constexpr double UnitsPerPercent = ShownSixty / 60;
struct Mark {
  double value;
  const char* label;
};
inline constexpr Mark Marks[] = {
    {ShownUp, "UP"},
    {20 * UnitsPerPercent, "20"},
    {40 * UnitsPerPercent, "40"},
    {ShownSixty, "60"},
    {80 * UnitsPerPercent, "80"},
    {ShownDown, "DOWN"},
};

}  // namespace flap_position
