// Flight scenarios: a timeline, read from a TOML file, of key events,
// variable settings, failures and radio-tuning selections at given times,
// and of keyframed variables interpolated between their points.
//
//   duration_s = 420        # the scenario's length
//   loop = true             # start again from the parked aircraft at the end
//
//   [[event]]               # exactly one of key, set, fail, repair, select
//   t = 12.5                # seconds from the start, 0 to duration_s
//   key = "engine_start_left"   # a key event, by name or number
//   value = 0               # optional: the event's value (default 0)
//   hold_s = 10             # optional: a held button, repeated until t + hold_s
//                           #   (0 to 86400 s; a hold ends with the scenario at the latest)
//   every_s = 0.1           # optional: the repeat interval while held (0.01 to 86400 s, default 0.1)
//
//   [[event]]
//   t = 3
//   set = "battery_switch"  # a variable, by name or token; set once
//   value = 1
//
//   [[event]]
//   t = 30
//   fail = 20               # activate a failure key; repair = 20 clears it
//
//   [[event]]
//   t = 40
//   select = 4              # the radio-tuning selection; 0 for none
//
//   [[track]]               # keyframes of one variable
//   token = "throttle_left" # by name or token
//   points = [[60, 0], [63, 100], [120, 100]]   # [t, value], t not decreasing
//
// Keyframes and physics: a track holds its variable from its first point to
// its last, whatever the aircraft does; it is set after the aircraft's step,
// so the gauges show the keyframe, and the aircraft carries on from that value
// on its next step. Before the first point and after the last the aircraft's
// own physics moves the variable. A track on a derived reading (vertical
// speed, Mach number, load factor, the clock) changes only what the gauges
// show; one on a state (airspeed, altitude, rpm, a lever) moves the aircraft.
// Integer-typed tokens (the radio digits) step to each point's value instead
// of being interpolated.
//
// A scenario file has at most 4 MiB; it is read only when it is a regular
// file. A held key event is one event in memory, whose repeats are performed
// as time passes, so a long hold costs nothing up front.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/aircraft/systems.h"

namespace panel {

// "FILE:LINE: problem".
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScenarioEvent {
  enum class Kind { KeyEvent, Set, Fail, Repair, Select };
  double time_s = 0;
  Kind kind = Kind::KeyEvent;
  uint32_t id = 0;    // the key event, the token, the failure key or the selection id
  double value = 0;   // the key event's value, or the variable's new value
  int line = 0;       // where the file states it; also the file's order among equal times
  double hold_s = 0;  // a held key event: performed again every every_s until time_s + hold_s
  double every_s = 0.1;

  static constexpr double MaxHold_s = 86400;
  static constexpr double MinEvery_s = 0.01, MaxEvery_s = 86400;
};

struct ScenarioTrack {
  uint32_t token = 0;
  std::vector<std::pair<double, double>> points;  // (t, value), t not decreasing
  bool step = false;  // integer-typed token: hold each point's value until the next
  int line = 0;

  // The keyframed value at t, or nothing outside the first and last points.
  // Where two points share a time, the later one holds from that time on.
  std::optional<double> value_at(double t) const;
};

// Performs a key event; the host passes its own, which also logs it.
using KeySender = std::function<void(uint32_t event_id, uint32_t value)>;

struct Scenario {
  std::string path;
  double duration_s = 0;
  bool loop = false;
  std::vector<ScenarioEvent> events;  // in time order; the file's order among equal times
  std::vector<ScenarioTrack> tracks;
  double longest_hold_s = 0;          // of all its events

  // Performs the events with t_from < t <= t_to in order (a held key event
  // at each of its repeats that falls there), then sets every track's value
  // at t_to. Key events go through `send`, or straight to the
  // systems when it is empty. Pass a negative t_from to include events at 0.
  void apply(HostState& state, Systems& systems, double t_from, double t_to, const KeySender& send = {}) const;
};

// Throws ScenarioError naming the file, the line and the problem.
Scenario load_scenario(const std::string& path);
// The same for text in memory; `name` stands for the file in messages.
Scenario parse_scenario(std::string_view text, const std::string& name);

// Runs a scenario alongside the host's clock. On every frame the host moves
// the aircraft on first, then calls step, so that keyframes win.
class ScenarioPlayer {
 public:
  // The scenario must outlive the player.
  explicit ScenarioPlayer(const Scenario& scenario) : scenario_(scenario) {}

  // From the beginning: failures and selection cleared, the aircraft reset to
  // its parked state, the events at 0 performed.
  void start(HostState& state, Systems& systems);
  // Call after the aircraft has moved on by dt_s. At the end of a looping
  // scenario it starts again; the time of day runs on across the restart.
  void step(HostState& state, Systems& systems, double dt_s);

  double time_s() const { return time_s_; }
  bool finished() const { return !scenario_.loop && time_s_ >= scenario_.duration_s; }
  KeySender send;  // optional: how key events reach the systems

 private:
  void restart(HostState& state, Systems& systems, bool keep_clock);
  const Scenario& scenario_;
  double time_s_ = 0;
};

}  // namespace panel
