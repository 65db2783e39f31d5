// The aircraft's variable tokens by name. Tokens below 1000 are the ones the
// gauges read (frame/tokens.h); from 1000 up are the aircraft's own controls and states that no
// gauge shows (throttles, levers, the battery, position), numbered apart so
// that they can never meet a gauge's token. What each one means, its unit and
// its default live in the registry (registry.cpp).
#pragma once

#include <cstdint>

#include "frame/tokens.h"

namespace panel::token {

// The tokens the gauges read are named once, in the frame.
using namespace frame::token;

// The aircraft's own controls and states, shown by no gauge.
inline constexpr uint32_t FirstHostOnly = 1000;
inline constexpr uint32_t ThrottleLeft = 1000;
inline constexpr uint32_t ThrottleRight = 1001;
inline constexpr uint32_t FlapLever = 1002;
inline constexpr uint32_t SpeedBrakeLever = 1003;
inline constexpr uint32_t BatterySwitch = 1004;
inline constexpr uint32_t PilotVerticalSpeed = 1005;
inline constexpr uint32_t ApHeadingBug = 1006;
inline constexpr uint32_t ApSelectedAltitude = 1007;
inline constexpr uint32_t Heading = 1008;
inline constexpr uint32_t PositionEast = 1009;
inline constexpr uint32_t PositionNorth = 1010;
inline constexpr uint32_t FieldElevation = 1011;
inline constexpr uint32_t SeaLevelPressure = 1012;
inline constexpr uint32_t OutsideAirTemperature = 1013;
inline constexpr uint32_t FuelLeft = 1014;
inline constexpr uint32_t FireTest = 1015;
inline constexpr uint32_t EngineFireLeft = 1016;
inline constexpr uint32_t TimeOfDay = 1017;
inline constexpr uint32_t WheelBrakes = 1018;
inline constexpr uint32_t TrueAirspeed = 1019;
inline constexpr uint32_t EgtRight = 1020;

}  // namespace panel::token
