// The failure keys the gauges react to, with what each stands for in this
// aircraft. Which keys are active is held in HostState::failures alone; the
// aircraft raises and clears a few itself when their condition starts or ends
// (see raised_by_aircraft), and leaves the set alone otherwise, so a failure
// set by hand or by a scenario stays until it is repaired.
#pragma once

#include <cstdint>
#include <span>

namespace panel {

struct FailureInfo {
  uint32_t key;
  const char* name;                // short, for the inspector
  const char* meaning;             // what fails, and what raises it
  bool raised_by_aircraft;         // the aircraft sets and clears it on its condition's edges
};

// In key order.
std::span<const FailureInfo> failure_registry();
// The failure's name, or null for a key the panel does not list.
const char* failure_name(uint32_t key);

namespace failure {
inline constexpr uint32_t PitotIcing = 1;
inline constexpr uint32_t FuelQuantitySensing = 2;
inline constexpr uint32_t AirData = 3;
inline constexpr uint32_t Adf = 5;
inline constexpr uint32_t Com = 9;
inline constexpr uint32_t FuelFlowSensing = 10;
inline constexpr uint32_t NavDme = 16;
inline constexpr uint32_t Transponder = 17;
inline constexpr uint32_t StaticBlocked = 19;
inline constexpr uint32_t PowerLost = 20;
inline constexpr uint32_t AnnunciatorPower = 21;
}  // namespace failure

}  // namespace panel
