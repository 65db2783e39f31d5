// The host key events the gauges send, by name: the one place where the
// numbers stand. The modules' mouse areas and functions send them, the host's
// aircraft answers each one, and the tests expect them under these names.
#pragma once

#include <cstdint>

namespace frame::key_event {

// Gear, lights, pitot heat.
inline constexpr uint32_t GearHandle = 0x10022;     // 65570
inline constexpr uint32_t LandingLights = 0x100D7;  // 65751
inline constexpr uint32_t PitotHeat = 0x10142;      // 65858

// Autopilot.
inline constexpr uint32_t ApMaster = 0x1002C;             // 65580
// Some names here also exist in frame::token with another number: ApHeading is 0x100BD as an event
// to send but 106 as a variable to read. Both are plain uint32_t, so the compiler accepts one in
// place of the other; keep the namespace in view.
inline constexpr uint32_t ApHeading = 0x100BD;            // 65725
inline constexpr uint32_t ApAltitude = 0x100BE;           // 65726
inline constexpr uint32_t ApNav = 0x100C1;                // 65729
inline constexpr uint32_t YawDamper = 0x10101;            // 65793
inline constexpr uint32_t ApSpeedHold = 0x10143;          // 65859
inline constexpr uint32_t ApMachHold = 0x1017E;           // 65918
inline constexpr uint32_t ApVerticalSpeedUp = 0x10166;    // 65894
inline constexpr uint32_t ApVerticalSpeedDown = 0x10167;  // 65895
inline constexpr uint32_t ApHeadingBugDown = 0x1007E;     // 65662
inline constexpr uint32_t ApHeadingBugUp = 0x1007F;       // 65663
// The order within a pair varies. Here Up is one below Down (0x10157, 0x10158), while the heading
// bug has Down first (0x1007E, 0x1007F), so one direction can't be computed from the other by a
// common offset.
inline constexpr uint32_t ApAltitudeDown = 0x10158;       // 65880
inline constexpr uint32_t ApAltitudeUp = 0x10157;         // 65879
inline constexpr uint32_t ApSpeedUp = 0x10168;            // 65896
inline constexpr uint32_t ApSpeedDown = 0x10169;          // 65897
inline constexpr uint32_t ApMachUp = 0x1017C;             // 65916
inline constexpr uint32_t ApMachDown = 0x1017D;           // 65917

// Altimeter.
inline constexpr uint32_t BaroUp = 0x1015B;    // 65883
inline constexpr uint32_t BaroDown = 0x1015C;  // 65884

// Radios.
inline constexpr uint32_t ComWholeDown = 0x10064;
// In the whole and fraction pairs the even number steps down and the odd one up, as in 0x10064 and
// 0x10065.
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
// From here the numbers still follow on without a gap, but each digit has an Up event only, so the
// even and odd rule of the pairs above ends.
inline constexpr uint32_t NdbDigit1Up = 0x10070;
inline constexpr uint32_t NdbDigit2Up = 0x10071;
inline constexpr uint32_t NdbDigit3Up = 0x10072;
inline constexpr uint32_t TransponderDigit1Up = 0x10073;
inline constexpr uint32_t TransponderDigit2Up = 0x10074;
inline constexpr uint32_t TransponderDigit3Up = 0x10075;
inline constexpr uint32_t TransponderDigit4Up = 0x10076;  // 65654

// Fuel.
inline constexpr uint32_t CrossfeedKnob = 0x1015F;          // 65887
inline constexpr uint32_t FuelSelectLeft = 0x10160;         // 65888
inline constexpr uint32_t FuelSelectRight = 0x10161;        // 65889
// Opening and closing are separate events on each side, so the sender has to choose the one it
// wants; the two lie four apart, 0x101BF and 0x101C3 on the left.
inline constexpr uint32_t FuelShutoffLeftOpen = 0x101BF;    // 65983
inline constexpr uint32_t FuelShutoffLeftClose = 0x101C3;   // 65987
inline constexpr uint32_t FuelShutoffRightOpen = 0x101C4;   // 65988
inline constexpr uint32_t FuelShutoffRightClose = 0x101C8;  // 65992

// Engines and electrics.
inline constexpr uint32_t EngineStartLeft = 0x102FC;   // 66300
inline constexpr uint32_t EngineStartRight = 0x102FD;  // 66301
// Unlike the fuel shutoffs, each generator has a single event, with no separate numbers for on and
// off.
inline constexpr uint32_t GeneratorLeft = 0x1033B;     // 66363
inline constexpr uint32_t GeneratorRight = 0x1033C;    // 66364

}  // namespace frame::key_event
