// The failure keys the gauges react to, with what each stands for in this
// aircraft. Which keys are active is held in HostState::failures alone; the
// aircraft raises and clears a few itself when their condition starts or ends
// (see raised_by_aircraft), and leaves the set alone otherwise, so a failure
// set by hand or by a scenario stays until it is repaired.
#pragma once

#include <cstdint>
#include <span>

#include "frame/failure_keys.h"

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

namespace failure = frame::failure_key;

}  // namespace panel
