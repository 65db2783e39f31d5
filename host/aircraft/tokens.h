// The aircraft's variable tokens by name. Tokens below 1000 are the ones the
// gauges read; from 1000 up are the aircraft's own controls and states that no
// gauge shows (throttles, levers, the battery, position), numbered apart so
// that they can never meet a gauge's token. What each one means, its unit and
// its default live in the registry (registry.cpp).
#pragma once

#include <cstdint>

namespace panel::token {

// Clock.
inline constexpr uint32_t Hour = 3;
inline constexpr uint32_t Minute = 4;
inline constexpr uint32_t Second = 5;

// Switches.
inline constexpr uint32_t PitotHeatSwitch = 13;
inline constexpr uint32_t LandingLightsSwitch = 14;

// Radios.
inline constexpr uint32_t NdbFrequency = 16;
inline constexpr uint32_t AdfBearing = 17;
inline constexpr uint32_t AdfSignal = 18;
inline constexpr uint32_t ComFrequency = 23;
inline constexpr uint32_t Nav1Frequency = 24;
inline constexpr uint32_t Nav2Frequency = 27;
inline constexpr uint32_t DmeDistance = 35;
inline constexpr uint32_t TransponderCode = 38;

// Flight.
inline constexpr uint32_t OnGround = 60;
inline constexpr uint32_t Airspeed = 61;
inline constexpr uint32_t Mach = 64;
inline constexpr uint32_t VerticalSpeed = 65;
inline constexpr uint32_t CabinAltitude = 73;
inline constexpr uint32_t Altitude = 74;
inline constexpr uint32_t BaroSetting = 75;
inline constexpr uint32_t AngleOfAttack = 349;
inline constexpr uint32_t LoadFactor = 351;
inline constexpr uint32_t RadarHeight = 614;

// Autopilot.
inline constexpr uint32_t ApMaster = 103;
inline constexpr uint32_t ApNav = 105;
inline constexpr uint32_t ApHeading = 106;
inline constexpr uint32_t ApAltitude = 108;
inline constexpr uint32_t YawDamper = 114;
inline constexpr uint32_t ApSpeedHold = 115;
inline constexpr uint32_t ApSelectedSpeed = 116;
inline constexpr uint32_t ApMachHold = 117;
inline constexpr uint32_t ApSelectedMach = 118;
inline constexpr uint32_t ApSelectedVerticalSpeed = 120;

// Fuel.
inline constexpr uint32_t FuelShutoffLeft = 130;
inline constexpr uint32_t FuelShutoffRight = 165;
inline constexpr uint32_t FuelRight = 303;
inline constexpr uint32_t Crossfeed = 308;

// Flight controls and hydraulics.
inline constexpr uint32_t SpeedBrake = 326;
inline constexpr uint32_t Flaps = 329;
inline constexpr uint32_t GearHandle = 331;
inline constexpr uint32_t NoseGear = 332;
inline constexpr uint32_t LeftGear = 333;
inline constexpr uint32_t RightGear = 334;
inline constexpr uint32_t AuxHydraulicPump = 366;
inline constexpr uint32_t ElevatorLoad = 782;
inline constexpr uint32_t AileronLoad = 784;
inline constexpr uint32_t RudderLoad = 786;

// Engines and electrics.
inline constexpr uint32_t NozzleRight = 558;
inline constexpr uint32_t OilPressureLeft = 562;
inline constexpr uint32_t StarterLeft = 563;
inline constexpr uint32_t FireLeft = 564;
inline constexpr uint32_t GeneratorLeftSwitch = 566;
inline constexpr uint32_t EgtLeft = 567;
inline constexpr uint32_t OilPressureRight = 572;
inline constexpr uint32_t StarterRight = 573;
inline constexpr uint32_t GeneratorRightSwitch = 575;
inline constexpr uint32_t RpmLeft = 624;
inline constexpr uint32_t FuelFlowLeft = 638;
inline constexpr uint32_t RpmRight = 643;
inline constexpr uint32_t FuelFlowRight = 657;
inline constexpr uint32_t Voltage = 752;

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
