// The systems side of the host: what answers key events and moves the
// aircraft's variables with time. The panel only ever talks to it through
// this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "variables.h"

namespace panel {

// What the systems may change besides the variables.
struct HostState {
  VariableStore variables;
  uint32_t selection = 0;           // the radio-tuning selection the highlight lists follow; 0 = none
  std::set<uint32_t> failures;      // active failure keys
  double time_s = 0;                // host time since start
};

class Systems {
 public:
  virtual ~Systems() = default;
  // Gives every registered token its type and its value on a parked aircraft.
  virtual void reset(HostState& state) = 0;
  // Performs a key event at once.
  virtual void key_event(HostState& state, uint32_t event_id, uint32_t value) = 0;
  // Moves the aircraft on by dt_s seconds of host time.
  virtual void advance(HostState& state, double dt_s) = 0;
};

// No systems at all: variables hold exactly what was set.
class NoSystems final : public Systems {
 public:
  void reset(HostState&) override {}
  void key_event(HostState&, uint32_t, uint32_t) override {}
  void advance(HostState&, double) override {}
};

// Gives every registered token its type (numbers unless declared otherwise),
// with no values: the probe's variables hold exactly what is set.
void declare_variable_types(VariableStore& variables);

// The simulated aircraft (tokens.h, keys.h and the registries tell its
// variables, key events and failures). Its reset parks it with the battery on
// and the engines off; advance moves it on but leaves HostState::time_s to the
// host. Every step reads the variables back, so a state set from outside
// (airspeed, altitude, rpm, a switch) is where it carries on from, while the
// readings it derives (vertical speed, Mach number, load factor, angle of
// attack, radar height, the clock tokens) are worked out afresh.
std::unique_ptr<Systems> make_simulated_aircraft();

}  // namespace panel
