// The host's tooltip text numbers the gauges' mouse areas name: the one place
// where the numbers stand. The host keeps a text for each
// (host/input/tooltips.cpp).
#pragma once

#include <cstdint>

namespace frame::help_id {

// Zero is also what `tooltip_areas` passes for the outer parent when its caller gives no
// `outer_help_id`, so this value must stay 0 to agree with that default.
inline constexpr uint32_t None = 0;

// Flight instruments.
inline constexpr uint32_t AngleOfAttack = 0xA104;
// Ids rise within each group but the groups overlap in range: FuelFlow, 0xAA26, lies between
// RadarAltitude, 0xAA14, and Clock, 0xAB16. A number therefore does not tell which group it
// belongs to.
inline constexpr uint32_t Accelerometer = 0xAA00;
inline constexpr uint32_t AoaIndexer = 0xAA01;
inline constexpr uint32_t RadarAltitude = 0xAA14;
inline constexpr uint32_t Clock = 0xAB16;
inline constexpr uint32_t VerticalSpeed = 0xAB76;

// Engines.
inline constexpr uint32_t HydraulicPressure = 0xA41B;
inline constexpr uint32_t FuelFlow = 0xAA26;
inline constexpr uint32_t NozzlePosition = 0xAA29;
inline constexpr uint32_t EngineStart = 0xAB20;
inline constexpr uint32_t EngineRpm = 0xAB21;
inline constexpr uint32_t ExhaustGasTemperature = 0xAB23;
inline constexpr uint32_t OilPressure = 0xAB4E;
inline constexpr uint32_t StartLeftEngine = 0xAB63;
inline constexpr uint32_t StartRightEngine = 0xAB64;

// Fuel and electrics.
inline constexpr uint32_t FuelQuantity = 0xAA3F;
// The left generator's id is 0xAB80, not a neighbour of this one, so neither side can be computed
// from the other; the two engine start ids do differ by one.
inline constexpr uint32_t GeneratorRight = 0xAA45;
inline constexpr uint32_t Voltmeter = 0xAA4B;
inline constexpr uint32_t FuelShutoff = 0xAB27;
inline constexpr uint32_t FuelManagement = 0xAB2E;
inline constexpr uint32_t GeneratorLeft = 0xAB80;

// Controls and switches.
inline constexpr uint32_t Switch = 0xAB0E;
inline constexpr uint32_t FlapPosition = 0xAB24;
inline constexpr uint32_t LandingGear = 0xAB30;
inline constexpr uint32_t LandingLights = 0xAB3E;
inline constexpr uint32_t PitotHeat = 0xAB57;

// Autopilot.
inline constexpr uint32_t HeadingKnob = 0xAA6A;
inline constexpr uint32_t Autopilot = 0xAC00;
inline constexpr uint32_t ApSpeedHold = 0xAD81;
inline constexpr uint32_t YawDamper = 0xAD84;
inline constexpr uint32_t ApNav = 0xAD85;
inline constexpr uint32_t ApHeading = 0xAD87;
inline constexpr uint32_t AltitudeKnob = 0xAD88;
inline constexpr uint32_t ApAltitude = 0xAD8C;
inline constexpr uint32_t SelectedSpeedKeys = 0xAD8F;
inline constexpr uint32_t ApMachHold = 0xAD92;
// Separate from VerticalSpeed, 0xAB76, so the keys and the dial can show different texts.
inline constexpr uint32_t VerticalSpeedKeys = 0xAD94;

// Radios.
inline constexpr uint32_t ComFrequency = 0xA127;
inline constexpr uint32_t Vor1Frequency = 0xA700;
// Two above Vor1Frequency, not one, so adding a radio index to the first id would miss it.
inline constexpr uint32_t Vor2Frequency = 0xA702;
inline constexpr uint32_t TransponderCode = 0xA70A;
inline constexpr uint32_t AdfFrequency = 0xA718;

}  // namespace frame::help_id
