// The host's side of a running panel: the aircraft state, the systems that
// answer key events, the installed gauges, and the table of services the
// modules call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/services.h"
#include "host/aircraft/systems.h"
#include "host/evaluate/bounded_log.h"

namespace panel {

class GaugeInstance;

struct KeyEvent {
  uint32_t id;
  uint32_t value;
  double time_s;
};

class Host {
 public:
  explicit Host(std::unique_ptr<Systems> systems);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostState& state() { return state_; }
  const HostState& state() const { return state_; }
  Systems& systems() { return *systems_; }

  // Performs a key event on the aircraft at once and logs it. The log keeps
  // the most recent events, at least KeyEventLogKeep of them (more than an
  // hour of a held button repeating), so a flight of days stays bounded.
  static constexpr size_t KeyEventLogKeep = 50000;
  void send_key_event(uint32_t id, uint32_t value);
  // The latest key events, oldest first (see KeyEventLogKeep). A listener
  // that needs every event listens on on_key_event.
  const std::vector<KeyEvent>& key_events() const { return key_events_; }
  // Drops the log (a gauge's worker hands its key events on and forgets them).
  void forget_key_events() { key_events_.clear(); }
  // Called after every key event (the inspector's log listens here).
  std::function<void(const KeyEvent&)> on_key_event;
  // Key events a gauge sent that the host did not perform (beyond what it
  // performs per gauge and call), counted for the inspector and the probe.
  void count_dropped_key_events(uint64_t n) { key_events_dropped_ += n; }
  uint64_t key_events_dropped() const { return key_events_dropped_; }

  // Moves host time and the aircraft on.
  void advance(double dt_s);

  // Where a module's problems at run time are told (once each, among the
  // last WarningsRemembered different ones). Every line told is made
  // printable first and cut to at most ToldBytes bytes.
  static constexpr size_t WarningsRemembered = 1024;
  static constexpr size_t ToldBytes = 2048;
  void warn(const std::string& message);
  // The same, told every time (a gauge that stops, a module reloaded).
  void tell(const std::string& message);
  std::function<void(const std::string&)> on_warning;

  // The table placed in every module's ImportTable.
  static frame::HostPanelServices* services();

  // Installed gauges register themselves here.
  void attach(GaugeInstance* instance);
  void detach(GaugeInstance* instance);
  GaugeInstance* instance_for_root(const frame::ElementHeader* root) const;
  GaugeInstance* instance_for_gauge(const frame::GaugeHeader* gauge) const;

 private:
  HostState state_;
  std::unique_ptr<Systems> systems_;
  std::vector<KeyEvent> key_events_;
  std::vector<GaugeInstance*> instances_;
  RecentMessages warned_{WarningsRemembered};
  uint64_t key_events_dropped_ = 0;
};

// While the host calls into a module, this says which host and gauge the
// module's service calls belong to. Calls nest (a mouse function may send a
// key event while an update runs elsewhere), so scopes stack.
class CallScope {
 public:
  CallScope(Host& host, GaugeInstance* instance);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  static Host* host();
  static GaugeInstance* instance();

 private:
  Host* previous_host_;
  GaugeInstance* previous_instance_;
};

}  // namespace panel
