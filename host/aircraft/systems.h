// The systems side of the host: a source of the aircraft's variables, which
// answers key events and moves the variables with time. The simulated
// aircraft is one source, an outside simulator another; the panel only ever
// talks to a source through this interface, and what belongs to the panel
// rather than to an aircraft (with_panel_behaviour) sits above any of them.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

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

  // The tokens the installed gauges bind or looked up, told once the panel
  // is loaded, so that a source can ask for just those.
  virtual void bind(std::span<const uint32_t> tokens) { (void)tokens; }
  // A value the panel wrote itself (an inspector edit) into
  // state.variables; the source takes it as its own from now on.
  virtual void write_back(HostState& state, uint32_t token) { (void)state, (void)token; }
  // Where the token's present value comes from, in a few words for the
  // inspector ("simulated aircraft", a property's path).
  virtual std::string origin(uint32_t token) const { (void)token; return "simulated aircraft"; }
  // The state of the link to an outside simulator, in one line each, for the
  // inspector; empty for a source that has no link.
  virtual std::vector<std::string> link_status() const { return {}; }
  // True while a source that depends on a link has heard nothing for too
  // long; the window says so over the panel.
  virtual bool link_lost() const { return false; }
  // The flight is paused for dt_s seconds: the aircraft does not move, but a
  // source with a link keeps it up (reads what arrives, sends what waits),
  // so that its state stays true while paused.
  virtual void hold(HostState& state, double dt_s) { (void)state, (void)dt_s; }
  // What the user should be told for a moment (a click that waits for a
  // link, or was dropped), a line each, since the last call.
  virtual std::vector<std::string> take_notices() { return {}; }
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

// The panel's own behaviour over a source: the radio-tuning selection a
// tuning key makes and its timeout, and the failures the panel raises and
// clears on the edges of a condition of the variables (a dead bus, an
// unheated pitot in freezing air). Everything else is passed to `source`.
std::unique_ptr<Systems> with_panel_behaviour(std::unique_ptr<Systems> source);
// The radio-tuning selection (highlight id) a tuning key event makes, or 0.
uint32_t tuning_selection_of(uint32_t event_id);

}  // namespace panel
