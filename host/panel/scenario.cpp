/*
 * Turns a scenario's TOML text into a checked timeline and plays it against the aircraft's state.
 * Checking happens while parsing: names become numeric ids, times must lie within the duration,
 * and the first problem throws ScenarioError. The events are sorted before playback, which finds
 * them by binary search. ScenarioPlayer keeps the current time and hands consecutive time spans to
 * Scenario::apply, which performs the events inside the span and then writes the track values for
 * its end.
 */
#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/tokens.h"
#include "toml_reading.h"

namespace panel {

namespace {

using namespace toml_reading;
using E = ScenarioError;

std::string format_number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A key event by its registered name or by number.
uint32_t key_event_id(const std::string& name, const toml::node& node) {
  if (node.is_string()) {
    const KeyEventInfo* info = find_key_event(node.as_string()->get());
    if (!info) fail<E>(name, node, "unknown key event '" + node.as_string()->get() + "'");
    return info->id;
  }
  if (node.is_integer()) return unsigned32<E>(name, node, "key");
  fail<E>(name, node, "key must be a key event's name or number");
}

// A variable by its registered name or by token. Tokens the registry does
// not know are allowed by number: the host reads them as any other.
uint32_t variable_token(const std::string& name, const toml::node& node, std::string_view key) {
  if (node.is_string()) {
    const VariableInfo* info = find_variable(std::string_view(node.as_string()->get()));
    if (!info) fail<E>(name, node, "unknown variable '" + node.as_string()->get() + "'");
    return info->token;
  }
  if (node.is_integer()) {
    const uint32_t token = unsigned32<E>(name, node, key);
    if (token == 0) fail<E>(name, node, "token 0 stands for no variable");
    return token;
  }
  fail<E>(name, node, std::string(key) + " must be a variable's name or token");
}

// A token the registry does not know counts as not integer-typed, so it takes fractions and its
// track is interpolated.
bool integer_typed(uint32_t token) {
  const VariableInfo* info = find_variable(token);
  return info && info->type == VarType::Integer;
}

// An integer-typed variable takes raw 32-bit values only.
void check_value_for(const std::string& name, const toml::node& node, uint32_t token, double value) {
  // The value is still a double here, so whole numbers are recognised by their floor: 7 passes,
  // while 7.5, -1 and 4294967296 are refused.
  if (integer_typed(token) && (value < 0 || value > 4294967295.0 || value != std::floor(value)))
    fail<E>(name, node, "token " + std::to_string(token) + " holds whole numbers from 0 to 4294967295");
}

double time_of(const std::string& name, const toml::table& table, double duration, std::string_view what) {
  const toml::node& node = required<E>(name, table, "t", what);
  const double t = number<E>(name, node, "t");
  if (t < 0 || t > duration)
    fail<E>(name, node, "t = " + format_number(t) + " lies outside the scenario (0 to " + format_number(duration) + " s)");
  return t;
}

void read_event(const std::string& name, const toml::table& table, double duration, std::vector<ScenarioEvent>& out) {
  only_keys<E>(name, table, {"t", "key", "value", "hold_s", "every_s", "set", "fail", "repair", "select"}, "an event");
  const int line = int(table.source().begin.line);
  ScenarioEvent e;
  e.line = line;
  e.time_s = time_of(name, table, duration, "an event");

  const char* kinds[] = {"key", "set", "fail", "repair", "select"};
  const char* kind = nullptr;
  // Goes through all the kinds instead of stopping at the first, so a table with both 'set' and
  // 'fail' is refused rather than half ignored.
  for (const char* k : kinds) {
    if (!table.get(k)) continue;
    if (kind) fail<E>(name, *table.get(k), std::string("an event does one thing: both '") + kind + "' and '" + k + "'");
    kind = k;
  }
  if (!kind) fail<E>(name, table, "an event needs one of key, set, fail, repair or select");
  const toml::node& what = *table.get(kind);
  const std::string_view k = kind;

  // only_keys accepted the keys of all kinds together, so those that do not fit this kind are
  // refused here.
  if (k != "key") {
    for (const char* only_for_keys : {"hold_s", "every_s"})
      if (const toml::node* n = table.get(only_for_keys))
        fail<E>(name, *n, std::string("'") + only_for_keys + "' belongs to key events");
  }
  if (k != "key" && k != "set" && table.get("value")) fail<E>(name, *table.get("value"), "'value' belongs to key and set events");

  if (k == "key") {
    e.kind = ScenarioEvent::Kind::KeyEvent;
    e.id = key_event_id(name, what);
    // unsigned32 keeps the value within 32 bits, so the cast back to uint32_t in apply is exact.
    e.value = table.get("value") ? double(unsigned32<E>(name, *table.get("value"), "value")) : 0;
    double hold = 0, every = 0.1;
    if (const toml::node* n = table.get("hold_s")) {
      hold = number<E>(name, *n, "hold_s");
      if (hold < 0) fail<E>(name, *n, "hold_s must not be negative");
    }
    if (const toml::node* n = table.get("every_s")) {
      every = number<E>(name, *n, "every_s");
      if (!(every > 0)) fail<E>(name, *n, "every_s must be more than 0");
    }
    // A held button: the event again at every interval while it is down.
    // (Bounded: a hold of hours at a tiny interval would fill the memory.)
    constexpr double MaxRepeats = 100000;
    // The small addition makes up for rounding: 0.3 / 0.1 comes out just below 3 and would be
    // floored to 2.
    const double count = std::floor(hold / every + 1e-9);
    // Tested before the cast to int, which cannot hold a huge or infinite count. The count can
    // exceed 0 only when hold_s was given, so its node exists here.
    if (!(count <= MaxRepeats)) fail<E>(name, *table.get("hold_s"), "hold_s / every_s gives more than 100000 repeats of the key event");
    const int repeats = int(count);
    // Starts at 0 to include the first press: 10 s at 0.1 s gives 100 repeats and 101 events.
    // Without hold_s one event is added.
    for (int i = 0; i <= repeats; ++i) {
      ScenarioEvent r = e;
      r.time_s = std::min(duration, e.time_s + i * every);
      out.push_back(r);
    }
    return;
  }
  if (k == "set") {
    e.kind = ScenarioEvent::Kind::Set;
    // The token is resolved before the value, because its type decides which values are allowed.
    e.id = variable_token(name, what, "set");
    const toml::node& value = required<E>(name, table, "value", "a set event");
    e.value = number<E>(name, value, "value");
    check_value_for(name, value, e.id, e.value);
  } else if (k == "fail" || k == "repair") {
    e.kind = k == "fail" ? ScenarioEvent::Kind::Fail : ScenarioEvent::Kind::Repair;
    e.id = unsigned32<E>(name, what, kind);
    if (e.id == 0) fail<E>(name, what, "failure key 0 stands for no failure");
  } else {
    e.kind = ScenarioEvent::Kind::Select;
    e.id = unsigned32<E>(name, what, "select");
  }
  out.push_back(e);
}

ScenarioTrack read_track(const std::string& name, const toml::table& table, double duration) {
  only_keys<E>(name, table, {"token", "points"}, "a track");
  ScenarioTrack track;
  track.line = int(table.source().begin.line);
  track.token = variable_token(name, required<E>(name, table, "token", "a track"), "token");
  track.step = integer_typed(track.token);
  const toml::node& points_node = required<E>(name, table, "points", "a track");
  const toml::array* points = points_node.as_array();
  if (!points || points->empty()) fail<E>(name, points_node, "points must be a list of [t, value] pairs");
  for (const toml::node& p : *points) {
    const toml::array* pair = p.as_array();
    if (!pair || pair->size() != 2) fail<E>(name, p, "each point is a pair [t, value]");
    const double t = number<E>(name, *pair->get(0), "a point's t");
    const double value = number<E>(name, *pair->get(1), "a point's value");
    if (t < 0 || t > duration)
      fail<E>(name, p, "point at t = " + format_number(t) + " lies outside the scenario (0 to " + format_number(duration) + " s)");
    // Equal times are let through, so [[10, 0], [10, 5]] makes a jump at 10. The search in
    // value_at needs times that do not decrease.
    if (!track.points.empty() && t < track.points.back().first)
      fail<E>(name, p, "point at t = " + format_number(t) + " comes before the point at t = " +
                           format_number(track.points.back().first));
    check_value_for(name, p, track.token, value);
    track.points.emplace_back(t, value);
  }
  return track;
}

}  // namespace

std::optional<double> ScenarioTrack::value_at(double t) const {
  // The empty test comes first, as front and back need a point. Past this line t is not before the
  // first point, so the search result has a point before it.
  if (points.empty() || t < points.front().first || t > points.back().first) return std::nullopt;
  // The last point at or before t.
  auto after = std::upper_bound(points.begin(), points.end(), t,
                                [](double time, const std::pair<double, double>& p) { return time < p.first; });
  const auto& [t0, v0] = *(after - 1);
  // With no later point, t is the last point's own time and there is nothing to interpolate
  // towards.
  if (after == points.end() || step) return v0;
  const auto& [t1, v1] = *after;
  // t1 lies after t and t0 does not, so the divisor is above 0 even where points share a time.
  // Between (60, 0) and (63, 100), t = 61.5 gives 0 + 100 * 1.5 / 3 = 50.
  return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

Scenario parse_scenario(std::string_view text, const std::string& name) {
  const toml::table root = parse<E>(text, name);
  only_keys<E>(name, root, {"duration_s", "loop", "event", "track"}, "a scenario");

  Scenario s;
  s.path = name;
  const toml::node* duration = root.get("duration_s");
  if (!duration) fail_at_line<E>(name, 1, "a scenario needs 'duration_s'");
  // Read before the events and tracks, whose times are checked against it.
  s.duration_s = number<E>(name, *duration, "duration_s");
  if (!(s.duration_s > 0)) fail<E>(name, *duration, "duration_s must be more than 0");
  if (const toml::node* loop = root.get("loop")) {
    if (!loop->is_boolean()) fail<E>(name, *loop, "loop must be true or false");
    s.loop = loop->as_boolean()->get();
  }

  if (const toml::array* events = tables<E>(name, root, "event"))
    for (const toml::node& node : *events) read_event(name, *node.as_table(), s.duration_s, s.events);
  // The binary search in apply needs time order. The sort is stable so that of a fail and a repair
  // both at t = 30, the one written first is performed first.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.time_s < b.time_s; });

  if (const toml::array* tracks = tables<E>(name, root, "track")) {
    for (const toml::node& node : *tracks) {
      ScenarioTrack track = read_track(name, *node.as_table(), s.duration_s);
      // Compared by resolved token, so a variable tracked once by name and once by number is
      // caught. Two tracks of one token would overwrite each other in apply.
      for (const ScenarioTrack& other : s.tracks)
        if (other.token == track.token)
          fail_at_line<E>(name, track.line, "token " + std::to_string(track.token) + " already has a track (line " +
                                                std::to_string(other.line) + ")");
      s.tracks.push_back(std::move(track));
    }
  }
  return s;
}

Scenario load_scenario(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parse_scenario(text.str(), path);
}

void Scenario::apply(HostState& state, Systems& systems, double t_from, double t_to, const KeySender& send) const {
  // Finds the first event strictly after t_from, while the loop includes t_to. Consecutive spans
  // so meet without gap or repeat: an event at 2 falls in the span from 1 to 2, not in that from 2
  // to 3.
  auto first = std::upper_bound(events.begin(), events.end(), t_from,
                                [](double t, const ScenarioEvent& e) { return t < e.time_s; });
  for (auto it = first; it != events.end() && it->time_s <= t_to; ++it) {
    const ScenarioEvent& e = *it;
    switch (e.kind) {
      case ScenarioEvent::Kind::KeyEvent:
        if (send) send(e.id, uint32_t(e.value));
        else systems.key_event(state, e.id, uint32_t(e.value));
        break;
      case ScenarioEvent::Kind::Set: state.variables.set(e.id, e.value); break;
      case ScenarioEvent::Kind::Fail: state.failures.insert(e.id); break;
      case ScenarioEvent::Kind::Repair: state.failures.erase(e.id); break;
      case ScenarioEvent::Kind::Select: state.selection = e.id; break;
    }
  }
  // Written after the events, so a track wins over a set event for the same token. Outside its
  // points a track has no value and the variable is left alone.
  for (const ScenarioTrack& track : tracks)
    if (std::optional<double> v = track.value_at(t_to)) state.variables.set(track.token, *v);
}

void ScenarioPlayer::start(HostState& state, Systems& systems) { restart(state, systems, false); }

void ScenarioPlayer::restart(HostState& state, Systems& systems, bool keep_clock) {
  const double time_of_day = state.variables.number(token::TimeOfDay);
  state.failures.clear();
  state.selection = 0;
  systems.reset(state);
  // The clock hands follow the time of day on the aircraft's next step.
  if (keep_clock) state.variables.set(token::TimeOfDay, time_of_day);
  time_s_ = 0;
  // Starting from -1 brings in the events at 0, which a span starting at 0 leaves out. They come
  // after the reset and the restored clock, so neither undoes what they set.
  scenario_.apply(state, systems, -1, 0, send);
}

void ScenarioPlayer::step(HostState& state, Systems& systems, double dt_s) {
  if (!(dt_s > 0)) return;
  const double to = time_s_ + dt_s;
  // Landing exactly on the end does not restart yet. The next step does, and its span from the end
  // to the end holds no events, so none is performed twice.
  if (!scenario_.loop || to <= scenario_.duration_s) {
    scenario_.apply(state, systems, time_s_, to, send);
    time_s_ = to;
    return;
  }
  scenario_.apply(state, systems, time_s_, scenario_.duration_s, send);
  // With a duration of 10, a time of 9 and a dt_s of 3, `to` is 12 and the rest is 2. fmod keeps
  // the rest below one lap: a dt_s of 25 leaves 24, so play goes on at 4 and the laps between are
  // passed over.
  const double rest = std::fmod(to - scenario_.duration_s, scenario_.duration_s);
  restart(state, systems, true);
  // restart has already performed the events at 0, so this span begins just after them.
  scenario_.apply(state, systems, 0, rest, send);
  time_s_ = rest;
}

}  // namespace panel
