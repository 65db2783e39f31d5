// The clock's geometry, shared by the module and by the painter: where the
// hands turn, their calibration rows (the face's numerals and graduations are
// placed through the same rows, so each hand points at the figure it means)
// and the bitmaps' resource ids.
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace clock_dial {

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t FaceBitmap = 0x1100;
inline constexpr int32_t HourHandBitmap = 0x1101;
inline constexpr int32_t MinuteHandBitmap = 0x1102;
inline constexpr int32_t SecondHandBitmap = 0x1103;

inline constexpr frame::Size GaugeSize{68, 66};
inline constexpr frame::Size HandSize{38, 13};

// All three hands turn about one point; each hand bitmap's pivot sits on it.
inline constexpr frame::Point HandCentre{34, 30};
inline constexpr frame::Point HandPivot{7, 6};

// The second hand: 23 pixels from the pivot, two rows broad up to column 15
// and from there one pixel, the pivot's row 6, to its tip.
inline constexpr int SecondHandLength = 23;
inline constexpr int SecondHandBroadTo = 15;

// The 12, two degrees left of the vertical, and the 11 and the last minute.
inline constexpr frame::Point Twelve{33, 1};
inline constexpr frame::Point Eleven{17, 4};
inline constexpr frame::Point FiftyNine{30, 3};

// Minutes and seconds: one clockwise turn, 6 degrees per unit. The row for
// 60 closes the turn at the 12, so a minute that runs on between whole
// minutes (59.5) stands between the 59 and the 12 instead of waiting at 59.
inline constexpr frame::CalibrationPoint SixtyScale[] = {
    {.value = 0, .towards = Twelve},
    {.value = 59, .towards = FiftyNine},
    {.value = 60, .towards = Twelve},
};

// Hours: one clockwise turn every 12 hours, so that h and h + 12 point alike.
// The second turn is realised by rows: 12 a full turn after 0, and 24 a full
// turn after 12, so the hour running on past 23 moves on towards the 12.
inline constexpr frame::CalibrationPoint HourScale[] = {
    {.value = 0, .towards = Twelve},  {.value = 11, .towards = Eleven}, {.value = 12, .towards = Twelve},
    {.value = 23, .towards = Eleven}, {.value = 24, .towards = Twelve},
};

// The turning-rate limit of every hand, degrees per second.
inline constexpr uint32_t HandTurningRate = 6;

}  // namespace clock_dial
