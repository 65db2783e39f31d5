// The host failure keys the gauges list, by name: the one place where the
// numbers stand. What raises each one in this aircraft is the host's
// (host/aircraft/failures.cpp).
#pragma once

#include <cstdint>

namespace frame::failure_key {

inline constexpr uint32_t PitotIcing = 1;           // airspeed and altimeter freeze
inline constexpr uint32_t FuelQuantitySensing = 2;  // fuel quantity and rpm fall to zero
inline constexpr uint32_t AirData = 3;              // autopilot freezes; angle of attack, vertical speed zero
inline constexpr uint32_t Adf = 5;
inline constexpr uint32_t Com = 9;
inline constexpr uint32_t FuelFlowSensing = 10;  // fuel flow falls to zero
inline constexpr uint32_t NavDme = 16;
inline constexpr uint32_t Transponder = 17;
inline constexpr uint32_t StaticBlocked = 19;     // altimeter and vertical speed freeze
inline constexpr uint32_t PowerLost = 20;         // dials fall to zero, lamps and texts vanish
inline constexpr uint32_t AnnunciatorPower = 21;  // lamps vanish

}  // namespace frame::failure_key
