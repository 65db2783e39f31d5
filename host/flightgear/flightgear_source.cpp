/*
 * Feeds the panel's variables from the lines FlightGear sends over UDP and writes the panel's own
 * changes back through a property client, while a simulated aircraft runs underneath and supplies
 * whatever FlightGear does not. A step moves the simulated aircraft, sends followed tokens whose
 * value differs from the one last noted, reads the waiting packets and then lays the received
 * values over the state. Key events act on the simulated aircraft first, and the tokens mapped to
 * the key are then sent. The received values and the noted ones are both indexed like the
 * mapping's token list, so the three must stay in step.
 */
#include "flightgear_source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/aircraft/registry.h"

namespace panel::flightgear {

namespace {

// A steady clock never jumps when the system time is set, and just differences between its
// readings are used here, so its starting point does not matter.
double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A token's value as the variables hold it: raw for BCD tokens.
double value_of(const VariableStore& v, const TokenMapping& m) { return m.integer ? double(v.raw(m.token)) : v.number(m.token); }

}  // namespace

FlightGearSource::FlightGearSource(const FlightGearOptions& o)
    : mapping_(load_mapping(o.mapping_path, o.aircraft)),
      clock_(o.clock ? o.clock : steady_seconds),
      fallback_(make_simulated_aircraft()),
      address_(o.address) {
  // A positive option is taken as the port, zero means the mapping's port, and a negative one
  // hands 0 to the reader: 6000 gives 6000, 0 gives mapping_.udp_port, -1 gives 0.
  reader_ = std::make_unique<UdpReader>(o.address, o.udp_port > 0 ? o.udp_port : o.udp_port < 0 ? 0 : mapping_.udp_port);
  // A negative telnet port leaves client_ null. Nothing is then sent, and provided() counts every
  // token as provided.
  if (o.telnet_port >= 0) {
    client_ = std::make_unique<PropertyClient>(o.address, o.telnet_port > 0 ? o.telnet_port : mapping_.telnet_port, clock_);
    client_->ask_types(mapping_.fields);
  }
}

FlightGearSource::~FlightGearSource() = default;

bool FlightGearSource::provided(const TokenMapping& m) const {
  // Until the property types are known, each token gets the benefit of the doubt; so does a
  // property missing from the answer, by the test below.
  if (!client_ || !client_->types_known()) return true;
  // "none": a node the protocol made and no part of the aircraft fills;
  // "unknown": no such node at all.
  auto it = client_->types().find(m.property);
  return it == client_->types().end() || (it->second != "none" && it->second != "unknown");
}

void FlightGearSource::apply(HostState& state) const {
  // Before the first good line the simulated aircraft's values stay in place, rather than being
  // overwritten by values nobody sent.
  if (!have_values_) return;
  for (size_t i = 0; i < mapping_.tokens.size(); ++i) {
    const TokenMapping& m = mapping_.tokens[i];
    if (!provided(m)) continue;
    if (m.integer) state.variables.set_raw(m.token, uint32_t(values_[i]));
    else state.variables.set(m.token, values_[i]);
  }
}

void FlightGearSource::poll() {
  const double now = clock_();
  reader_->drain([&](std::string_view packet) {
    ++packets_;
    recent_.push_back(now);
    // Comparing this count after the parse tells a line from another mapping apart from other bad
    // lines, which leave the mismatch flag as it was.
    const uint64_t others = counts_.other_mapping;
    if (parse_packet(packet, mapping_, values_, counts_)) {
      have_values_ = true;
      last_packet_s_ = now;
      other_mapping_ = false;
      // A good line arms the notice again, so a later mismatch is told anew.
      told_other_mapping_ = false;
    } else if (counts_.other_mapping > others) {
      other_mapping_ = true;
    }
  });
  if (other_mapping_ && !told_other_mapping_) {
    // Marked as told even when the notice list is full; problem() and link_status() still report
    // the mismatch then.
    told_other_mapping_ = true;
    if (notices_.size() < PropertyClient::MaxNotices) notices_.push_back(mismatch_line());
  }
  while (!recent_.empty() && now - recent_.front() > 1.0) recent_.pop_front();
  if (client_) client_->poll();
}

void FlightGearSource::reset(HostState& state) {
  fallback_->reset(state);
  // Notes the reset values without sending them, so the next step does not take the reset itself
  // for a change.
  follow(state, false);
  poll();
  apply(state);
}

void FlightGearSource::send(const HostState& state, const TokenMapping& m) {
  if (!client_ || !m.writable) return;
  double value = value_of(state.variables, m);
  // With two tokens on one lock at 0 and 1, the second one's match value is set, whichever of the
  // two was passed in. With both at 0, the loop finds nothing and 0 goes on to the conversion
  // below.
  if (m.conversion == Conversion::Match) {
    // Tokens that share a lock: the one that is on names the mode, none on
    // releases the lock.
    for (const TokenMapping& other : mapping_.tokens)
      if (other.property == m.property && other.conversion == Conversion::Match &&
          state.variables.number(other.token) >= 0.5) {
        client_->set(m.set_path(), other.match);
        return;
      }
    value = 0;
  }
  // The conversion may yield no text, and then nothing is set.
  if (auto text = to_property(m, value)) client_->set(m.set_path(), *text);
}

void FlightGearSource::key_event(HostState& state, uint32_t event_id, uint32_t value) {
  fallback_->key_event(state, event_id, value);
  // Takes the event's effects as the new baseline, so the next step does not send them a second
  // time; the loop below sends the key's tokens explicitly.
  follow(state, false);
  const KeyMapping* k = mapping_.find_key(event_id);
  if (!k) return;
  std::vector<std::string> done;  // a lock shared by two tokens is set once
  for (uint32_t token : k->tokens) {
    const TokenMapping* m = mapping_.find(token);
    if (!m) continue;
    if (m->conversion == Conversion::Match) {
      if (std::find(done.begin(), done.end(), m->property) != done.end()) continue;
      done.push_back(m->property);
    }
    send(state, *m);
  }
  if (client_) client_->poll();
}

void FlightGearSource::follow(const HostState& state, bool send_changes) {
  followed_.resize(mapping_.tokens.size());
  for (size_t i = 0; i < mapping_.tokens.size(); ++i) {
    const TokenMapping& m = mapping_.tokens[i];
    if (!m.follow) continue;
    const double v = value_of(state.variables, m);
    // The simulated aircraft's own changes are sent, not its differences
    // from FlightGear's, which would be sent again every step.
    if (send_changes && v != followed_[i]) send(state, m);
    // Updated whether or not anything was sent. A value going from 90 to 91 is sent in that step,
    // and a next step that still finds 91 sends nothing.
    followed_[i] = v;
  }
}

void FlightGearSource::advance(HostState& state, double dt_s) {
  paused_ = false;
  fallback_->advance(state, dt_s);
  follow(state, true);
  poll();
  // Applied last, so for the tokens FlightGear provides its latest values win over what the
  // simulated aircraft has just computed.
  apply(state);
}

void FlightGearSource::hold(HostState&, double) {
  paused_ = true;
  // Packets are still read, which keeps the link's age and the notices current, but nothing is
  // applied: the state stays as it is until the next advance.
  poll();
}

std::vector<std::string> FlightGearSource::take_notices() {
  std::vector<std::string> taken;
  // The swap empties the member list, so a notice is handed out once.
  taken.swap(notices_);
  if (client_)
    for (std::string& n : client_->take_notices()) taken.push_back(std::move(n));
  return taken;
}

std::string FlightGearSource::mismatch_line() const {
  return "FlightGear's lines come from a protocol file written from another mapping (their signature " +
         counts_.other_signature + ", this mapping's " + mapping_.signature + ", from " + mapping_.origin +
         "): write FlightGear's Protocol/" + mapping_.protocol_name + ".xml again with `panel flightgear protocol" +
         mapping_.protocol_args + "` and restart FlightGear";
}

std::string FlightGearSource::problem() const { return other_mapping_ ? mismatch_line() : std::string(); }

void FlightGearSource::bind(std::span<const uint32_t> tokens) { bound_.assign(tokens.begin(), tokens.end()); }

void FlightGearSource::write_back(HostState& state, uint32_t token) {
  // The token's address in the list yields its index in values_. Without storing the edit there,
  // the next apply() would put the older received value back.
  if (const TokenMapping* m = mapping_.find(token)) {
    send(state, *m);
    // Until FlightGear's next line says otherwise the edit stands.
    for (size_t i = 0; i < mapping_.tokens.size(); ++i)
      if (&mapping_.tokens[i] == m && have_values_) values_[i] = value_of(state.variables, *m);
  }
}

std::string FlightGearSource::origin(uint32_t token) const {
  if (const TokenMapping* m = mapping_.find(token)) {
    if (!provided(*m)) return "simulated aircraft (the flown aircraft has no " + m->property + ")";
    if (!have_values_) return m->property + " (no line yet: simulated aircraft)";
    return m->property + (link_lost() ? " (link lost: last value)" : "");
  }
  for (const MissingToken& t : mapping_.missing)
    if (t.token == token) return "simulated aircraft: " + t.reason;
  return "simulated aircraft";
}

// Just good lines set last_packet_s_, so a steady stream of bad packets still counts as a lost
// link.
bool FlightGearSource::link_lost() const { return last_packet_s_ < 0 || clock_() - last_packet_s_ > LostAfter_s; }

std::vector<std::string> FlightGearSource::link_status() const {
  std::vector<std::string> lines;
  char text[256];
  // The packet rate is the size of recent_, which poll() trims to the last second and which counts
  // bad packets too, while the age refers to the last good line.
  const double now = clock_();
  if (last_packet_s_ < 0)
    std::snprintf(text, sizeof text, "FlightGear lines on %s:%d: none yet", address_.c_str(), reader_->port());
  else
    std::snprintf(text, sizeof text, "FlightGear lines on %s:%d: %zu packets/s, last %.1f s ago%s%s", address_.c_str(),
                  reader_->port(), recent_.size(), now - last_packet_s_, link_lost() ? " (link lost)" : "",
                  paused_ ? " (paused: lines are read, the gauges hold)" : "");
  lines.push_back(text);
  lines.push_back("mapping: " + mapping_.origin + ", signature " + mapping_.signature);
  if (other_mapping_) lines.push_back(mismatch_line());
  // The buffer can be reused because push_back has already copied the earlier text into a string;
  // snprintf cuts a longer line to fit.
  std::snprintf(text, sizeof text,
                "%llu packets, %llu good lines, %llu bad: %llu short, %llu long, %llu garbled, %llu out of range, "
                "%llu from another mapping",
                (unsigned long long)packets_, (unsigned long long)counts_.good, (unsigned long long)counts_.bad(),
                (unsigned long long)counts_.short_lines, (unsigned long long)counts_.long_lines,
                (unsigned long long)counts_.garbled, (unsigned long long)counts_.out_of_range,
                (unsigned long long)counts_.other_mapping);
  lines.push_back(text);
  if (client_) {
    std::snprintf(text, sizeof text, "property server %s:%d: %s, %llu sets sent, %zu waiting, %llu replaced by newer, %llu dropped",
                  client_->address().c_str(), client_->port(),
                  client_->connected() ? "connected" : "not connected (trying every second)",
                  (unsigned long long)client_->sets_sent(), client_->sets_waiting(),
                  (unsigned long long)client_->sets_replaced(), (unsigned long long)client_->sets_dropped());
    lines.push_back(text);
  }
  // This count can drop once the property types arrive, since provided() says yes to every mapped
  // token before that.
  size_t from_fg = 0;
  for (uint32_t t : bound_)
    if (const TokenMapping* m = mapping_.find(t); m && provided(*m)) ++from_fg;
  std::snprintf(text, sizeof text, "%zu of the %zu tokens the gauges read come from FlightGear", from_fg, bound_.size());
  lines.push_back(text);
  return lines;
}

std::unique_ptr<FlightGearSource> make_flightgear_source(const FlightGearOptions& options) {
  return std::make_unique<FlightGearSource>(options);
}

}  // namespace panel::flightgear
