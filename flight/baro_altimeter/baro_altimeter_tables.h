// The altimeter's geometry, shared by the module and by the painter: the
// hundreds needle's calibration (the dial's ticks and numerals are placed
// through the same rows) and the digit drums' strips, windows and travel.
#pragma once

#include <cmath>
#include <cstdint>

#include "frame/element.h"

namespace baro_altimeter {

// Bitmap resource ids. Each drum's window mask is its strip's id plus
// frame::MovingImageMaskOffset.
inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t HundredsNeedleBitmap = 0x1003;
inline constexpr int32_t BarometricDialBitmap = 0x1006;  // the icon's one state
inline constexpr int32_t TenThousandsDrumBitmap = 0x2000;
inline constexpr int32_t ThousandsDrumBitmap = 0x3000;
inline constexpr int32_t HundredsDrumBitmap = 0x4000;

// The gauge's width on the panel.
inline constexpr uint32_t DefaultWidthMm = 40;

inline constexpr frame::Point DialCentre{53, 48};

// One clockwise turn per thousand feet: both points lie straight above the
// centre, the second a full turn after the first.
inline constexpr frame::CalibrationPoint HundredsScale[] = {
    {.value = 0, .towards = {52, 8}},
    {.value = 995, .towards = {51, 9}},
};

// Every drum's y axis runs over the digits 0 to 9.
inline constexpr double DrumFirstDigit = 0;
inline constexpr double DrumLastDigit = 9;

struct DrumGeometry {
  int strip_width;
  int strip_height;
  int window_height;
  int visible_height;  // the window's rows not covered by what is drawn above the drum
};
inline constexpr DrumGeometry DigitDrum{.strip_width = 13, .strip_height = 130, .window_height = 13, .visible_height = 13};
// The barometric window (from y = 57) covers the hundreds window's (from y = 44) last two rows.
inline constexpr DrumGeometry HundredsDrum{.strip_width = 23, .strip_height = 121, .window_height = 15, .visible_height = 13};

// How far into its strip a drum shows `digit`: the whole travel (strip less
// window) shared out evenly over the digits, to the whole pixel.
inline int drum_offset(const DrumGeometry& drum, int digit) {
  const double travel = drum.strip_height - drum.window_height;
  return static_cast<int>(std::lround((digit - DrumFirstDigit) / (DrumLastDigit - DrumFirstDigit) * travel));
}

inline constexpr uint32_t AmberRgb = 0xCA9835;

}  // namespace baro_altimeter
