// The right fuel quantity dial, shared by the module (which turns the needle
// through the scale) and by the painter (which places the ticks and numerals
// through the same rows, so the needle points at the figure it means).
#pragma once

#include <cstdint>

#include "frame/element.h"

namespace fuel_right {

namespace resource {
inline constexpr int32_t Background = 0x1000;  // all key colour: only the gauge's extent
inline constexpr int32_t DialFace = 0x1100;
inline constexpr int32_t Needle = 0x1101;
inline constexpr int32_t Overlay = 0x1102;  // all key colour
}  // namespace resource

inline constexpr frame::Size Background{74, 74};
inline constexpr frame::Point NeedlePivotOnDial{34, 34};
inline constexpr frame::Point NeedlePivotInBitmap{6, 6};
inline constexpr frame::Size NeedleBitmap{42, 13};

// Empty at the lower left, over the top, full (300) at the lower right.
inline constexpr frame::CalibrationPoint FuelScale[] = {
    {.value = 0, .towards = {22, 67}},
    {.value = 60, .towards = {3, 29}},
    {.value = 150, .towards = {33, 10}},
    {.value = 270, .towards = {67, 51}},
    {.value = 300, .towards = {54, 65}},
};

// The needle may run a little past the last figure.
inline constexpr double ScaleEnd = 300;
inline constexpr double NeedleStop = 307;

}  // namespace fuel_right
