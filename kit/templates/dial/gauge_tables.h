// The @NAME@ dial's numbers, shared by its declaration and its painter, which
// places the ticks and numerals through the same calibration that turns the
// needle.
#pragma once

#include <cstdint>

#include "frame/geometry.h"
#include "kit/dial_scale.h"

namespace @NAME@_gauge {

// @TOKEN_MEANING@ (@TOKEN_UNIT@): `panel tokens` lists what else can be read.
inline constexpr uint32_t Token = @TOKEN@;  // @TOKEN_NAME@

inline constexpr int32_t BackgroundBitmap = 0x1000;
inline constexpr int32_t NeedleBitmap = 0x1100;

inline constexpr frame::Size BackgroundSize{100, 100};
inline constexpr frame::Size NeedleSize{48, 12};

inline constexpr frame::Point NeedlePosition{50, 50};  // the needle's pivot on the dial
inline constexpr frame::Point NeedlePivot{6, 6};       // the same point in the needle bitmap

// The scale: at which angle (degrees clockwise from straight up) each value
// stands, in the order the needle travels. Add marks to bend the scale.
inline constexpr kit::ScaleMark Scale[] = {
    {.angle_deg = -135, .value = @SCALE_MIN@},
    {.angle_deg = 135, .value = @SCALE_MAX@},
};

// The needle's calibration rows, computed from the scale by the kit: a scale
// that does not run clockwise fails to compile here.
inline constexpr auto Rows = kit::dial_calibration(NeedlePosition, Scale);

// Degrees per second of host time the needle may turn; 0 lets it jump.
inline constexpr uint32_t TurningRate = 180;

inline constexpr int TickCount = 10;  // spaces between ticks; a numeral on every other tick
inline constexpr char Legend[] = "@LEGEND@";

}  // namespace @NAME@_gauge
