// The key events the aircraft answers, by name. Every one is sent by a gauge;
// the aircraft's own controls that no gauge works are variables instead (see
// tokens.h), so that scenarios and the inspector set them like any other.
#pragma once

#include <cstdint>

namespace panel::key {

// Gear, lights, pitot heat.
inline constexpr uint32_t GearHandle = 0x10022;
inline constexpr uint32_t LandingLights = 0x100D7;
inline constexpr uint32_t PitotHeat = 0x10142;

// Autopilot.
inline constexpr uint32_t ApMaster = 0x1002C;
inline constexpr uint32_t ApHeading = 0x100BD;
inline constexpr uint32_t ApAltitude = 0x100BE;
inline constexpr uint32_t ApNav = 0x100C1;
inline constexpr uint32_t YawDamper = 0x10101;
inline constexpr uint32_t ApSpeedHold = 0x10143;
inline constexpr uint32_t ApMachHold = 0x1017E;
inline constexpr uint32_t ApVerticalSpeedUp = 0x10166;
inline constexpr uint32_t ApVerticalSpeedDown = 0x10167;
inline constexpr uint32_t ApHeadingBugDown = 0x1007E;
inline constexpr uint32_t ApHeadingBugUp = 0x1007F;
inline constexpr uint32_t ApAltitudeDown = 0x10158;
inline constexpr uint32_t ApAltitudeUp = 0x10157;
inline constexpr uint32_t ApSpeedUp = 0x10168;
inline constexpr uint32_t ApSpeedDown = 0x10169;
inline constexpr uint32_t ApMachUp = 0x1017C;
inline constexpr uint32_t ApMachDown = 0x1017D;

// Altimeter.
inline constexpr uint32_t BaroUp = 0x1015B;
inline constexpr uint32_t BaroDown = 0x1015C;

// Radios.
inline constexpr uint32_t ComWholeDown = 0x10064;
inline constexpr uint32_t ComWholeUp = 0x10065;
inline constexpr uint32_t ComFractionDown = 0x10066;
inline constexpr uint32_t ComFractionUp = 0x10067;
inline constexpr uint32_t Nav1WholeDown = 0x10068;
inline constexpr uint32_t Nav1WholeUp = 0x10069;
inline constexpr uint32_t Nav1FractionDown = 0x1006A;
inline constexpr uint32_t Nav1FractionUp = 0x1006B;
inline constexpr uint32_t Nav2WholeDown = 0x1006C;
inline constexpr uint32_t Nav2WholeUp = 0x1006D;
inline constexpr uint32_t Nav2FractionDown = 0x1006E;
inline constexpr uint32_t Nav2FractionUp = 0x1006F;
inline constexpr uint32_t NdbDigit1Up = 0x10070;
inline constexpr uint32_t NdbDigit2Up = 0x10071;
inline constexpr uint32_t NdbDigit3Up = 0x10072;
inline constexpr uint32_t TransponderDigit1Up = 0x10073;
inline constexpr uint32_t TransponderDigit2Up = 0x10074;
inline constexpr uint32_t TransponderDigit3Up = 0x10075;
inline constexpr uint32_t TransponderDigit4Up = 0x10076;

// Fuel.
inline constexpr uint32_t CrossfeedKnob = 0x1015F;
inline constexpr uint32_t FuelSelectLeft = 0x10160;
inline constexpr uint32_t FuelSelectRight = 0x10161;
inline constexpr uint32_t FuelShutoffLeftOpen = 0x101BF;
inline constexpr uint32_t FuelShutoffLeftClose = 0x101C3;
inline constexpr uint32_t FuelShutoffRightOpen = 0x101C4;
inline constexpr uint32_t FuelShutoffRightClose = 0x101C8;

// Engines and electrics.
inline constexpr uint32_t EngineStartLeft = 0x102FC;
inline constexpr uint32_t EngineStartRight = 0x102FD;
inline constexpr uint32_t GeneratorLeft = 0x1033B;
inline constexpr uint32_t GeneratorRight = 0x1033C;

}  // namespace panel::key
