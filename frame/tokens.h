// The host variable tokens the gauges read, by name: the one place where the
// numbers stand. Modules bind and look them up by these names, the host's
// aircraft registers its meaning, unit and default under the same names, and
// the tests set them through them. Units are the ones the gauges rely on; the
// host's registry says what each one means in this aircraft.
#pragma once

#include <cstdint>

namespace frame::token {

// Clock.
inline constexpr uint32_t Hour = 3;    // 0 .. 23
inline constexpr uint32_t Minute = 4;  // 0 .. 59
inline constexpr uint32_t Second = 5;  // 0 .. 59

// Switches.
inline constexpr uint32_t PitotHeatSwitch = 13;      // 0 off, 1 on
inline constexpr uint32_t LandingLightsSwitch = 14;  // 0 off, 1 on

// Radios. The frequencies and the transponder code are integer-typed:
// binary-coded decimal in an unsigned 32-bit value.
inline constexpr uint32_t NdbFrequency = 16;  // BCD kHz
inline constexpr uint32_t AdfBearing = 17;    // the radio panel's third NDB variable
inline constexpr uint32_t AdfSignal = 18;     // the radio panel's second NDB variable
inline constexpr uint32_t ComFrequency = 23;  // BCD, 1xx.xx MHz without its leading 1
inline constexpr uint32_t Nav1Frequency = 24;
inline constexpr uint32_t Nav2Frequency = 27;
inline constexpr uint32_t DmeDistance = 35;     // nautical miles
inline constexpr uint32_t TransponderCode = 38;  // BCD, four octal digits

// Flight.
inline constexpr uint32_t OnGround = 60;        // weight on wheels: 1 on the ground, 0 airborne
inline constexpr uint32_t Airspeed = 61;        // indicated airspeed, knots
inline constexpr uint32_t Mach = 64;            // Mach x 20480
inline constexpr uint32_t VerticalSpeed = 65;   // feet per minute x 1.25
inline constexpr uint32_t CabinAltitude = 73;   // feet
inline constexpr uint32_t Altitude = 74;        // feet
inline constexpr uint32_t BaroSetting = 75;     // millibars
inline constexpr uint32_t AngleOfAttack = 349;  // host units, 0 .. 32767 on the dial
inline constexpr uint32_t LoadFactor = 351;     // 1200 per g
inline constexpr uint32_t RadarHeight = 614;    // metres above the ground

// Autopilot.
inline constexpr uint32_t ApMaster = 103;  // 0 off, 1 on
inline constexpr uint32_t ApNav = 105;     // modes: 0 or 1
inline constexpr uint32_t ApHeading = 106;
inline constexpr uint32_t ApAltitude = 108;
inline constexpr uint32_t YawDamper = 114;
inline constexpr uint32_t ApSpeedHold = 115;
inline constexpr uint32_t ApSelectedSpeed = 116;  // knots
inline constexpr uint32_t ApMachHold = 117;
inline constexpr uint32_t ApSelectedMach = 118;           // Mach, below 1
inline constexpr uint32_t ApSelectedVerticalSpeed = 120;  // feet per minute

// Fuel.
inline constexpr uint32_t FuelShutoffLeft = 130;   // 0 lever down, 1 up
inline constexpr uint32_t FuelShutoffRight = 165;  // 0 lever down, 1 up
inline constexpr uint32_t FuelRight = 303;         // on the dial's 0 .. 300 scale
inline constexpr uint32_t Crossfeed = 308;         // 0 off, 1 left, 2 right

// Flight controls and hydraulics: positions 0 .. 16384.
inline constexpr uint32_t SpeedBrake = 326;
inline constexpr uint32_t Flaps = 329;
inline constexpr uint32_t GearHandle = 331;  // 0 up, 1 down
inline constexpr uint32_t NoseGear = 332;
inline constexpr uint32_t LeftGear = 333;
inline constexpr uint32_t RightGear = 334;
inline constexpr uint32_t AuxHydraulicPump = 366;  // supply voltage
inline constexpr uint32_t ElevatorLoad = 782;
inline constexpr uint32_t AileronLoad = 784;
inline constexpr uint32_t RudderLoad = 786;

// Engines and electrics.
inline constexpr uint32_t NozzleRight = 558;       // fraction open, 0 .. 0.8 on the dial
inline constexpr uint32_t OilPressureLeft = 562;   // pounds per square foot
inline constexpr uint32_t StarterLeft = 563;       // 0 off, 1 running
inline constexpr uint32_t FireLeft = 564;          // 0 no fire, 1 fire
inline constexpr uint32_t GeneratorLeftSwitch = 566;  // 0 lever down, 1 up
inline constexpr uint32_t EgtLeft = 567;              // degrees F, as the aircraft models it
inline constexpr uint32_t OilPressureRight = 572;     // pounds per square foot
inline constexpr uint32_t StarterRight = 573;
inline constexpr uint32_t GeneratorRightSwitch = 575;
inline constexpr uint32_t RpmLeft = 624;        // percent
inline constexpr uint32_t FuelFlowLeft = 638;   // pounds per hour
inline constexpr uint32_t RpmRight = 643;       // percent
inline constexpr uint32_t FuelFlowRight = 657;
inline constexpr uint32_t Voltage = 752;        // volts

}  // namespace frame::token
