// The registry of aircraft variables: every token a gauge reads, and the
// aircraft's own controls and states, each with what it means, its unit, its
// type, its value on a parked aircraft and a range an inspector may offer for
// editing. The simulated aircraft declares and resets its variables from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "variables.h"

namespace panel {

struct VariableInfo {
  uint32_t token;
  const char* name;      // unique, lower case with underscores; scenarios may name tokens by it
  const char* meaning;   // what the value stands for, in a pilot's words
  const char* unit;      // the unit of the value ("BCD" for the radio digits)
  VarType type;          // Integer only for the binary-coded-decimal radio values
  double default_value;  // on a parked aircraft, battery on, engines off; raw 32-bit value for Integer
  double min, max;       // a sensible edit range for an inspector (raw values for Integer)
  bool read_by_gauges;   // false for the aircraft's own controls and states (tokens 1000 and up)
};

// In token order.
std::span<const VariableInfo> variable_registry();

// Null when the registry does not know the token or name.
const VariableInfo* find_variable(uint32_t token);
const VariableInfo* find_variable(std::string_view name);

}  // namespace panel
