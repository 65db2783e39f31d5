// The HostPanelServices table and the host context behind it. Modules call
// plain C function pointers; each service finds the gauge it serves through
// the call scope the host opened before calling into the module.
#include <algorithm>
#include <cstdio>

#include "host/evaluate/bounded_log.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/host.h"

namespace panel {

namespace {

// Both pointers stay null until a CallScope opens on the same thread, so a service called from a
// thread without a scope of its own finds no host and does nothing.
thread_local Host* current_host = nullptr;
thread_local GaugeInstance* current_instance = nullptr;

// The gauge a service call with this root belongs to: it must be the one the
// host is calling into, or at least one of the host's installed gauges.
GaugeInstance* gauge_of_root(frame::ElementHeader* root) {
  Host* host = current_host;
  if (!host) return nullptr;
  // The search covers all of this host's installed gauges and does not compare the result with
  // current_instance. Without an open scope there is no host to warn, so that case above returns
  // null silently.
  GaugeInstance* g = host->instance_for_root(root);
  if (!g) host->warn("a module called the host with an element tree it does not own; ignored");
  return g;
}

void element_list_query(frame::ElementHeader* root) {
  if (auto* g = gauge_of_root(root)) g->service_element_list("query", 0, false);
}
void element_list_install(frame::ElementHeader* root, frame::HostParameter parameter) {
  // The list pass runs first and the gauge's own element step after it, as in update and kill. The
  // last argument is true just for install and generate, the two element services that carry a
  // parameter.
  if (auto* g = gauge_of_root(root)) {
    g->service_element_list("install", parameter, true);
    g->service_install_elements();
  }
}
void element_list_initialize(frame::ElementHeader* root) {
  if (auto* g = gauge_of_root(root)) g->service_element_list("initialize", 0, false);
}
void element_list_update(frame::ElementHeader* root) {
  if (auto* g = gauge_of_root(root)) {
    g->service_element_list("update", 0, false);
    g->service_update_elements();
  }
}
void element_list_generate(frame::ElementHeader* root, frame::HostParameter parameter) {
  if (auto* g = gauge_of_root(root)) g->service_element_list("generate", parameter, true);
}
void element_list_draw(frame::ElementHeader* root) {
  if (auto* g = gauge_of_root(root)) g->service_element_list("draw", 0, false);
}
void element_list_kill(frame::ElementHeader* root) {
  if (auto* g = gauge_of_root(root)) {
    g->service_element_list("kill", 0, false);
    g->service_kill_elements();
  }
}

GaugeInstance* gauge_of_header(frame::GaugeHeader* gauge) {
  Host* host = current_host;
  if (!host) return nullptr;
  GaugeInstance* g = host->instance_for_gauge(gauge);
  if (!g) host->warn("a module called the host with a gauge header it does not own; ignored");
  return g;
}

void mouse_list_install(frame::MouseArea* list, frame::GaugeHeader* gauge, frame::Size background) {
  if (auto* g = gauge_of_header(gauge)) g->service_mouse_install(list, background);
}
void mouse_list_register(frame::MouseArea* list, frame::GaugeHeader* gauge) {
  if (auto* g = gauge_of_header(gauge)) g->service_mouse_register(list, true);
}
void mouse_list_unregister(frame::MouseArea* list, frame::GaugeHeader* gauge) {
  if (auto* g = gauge_of_header(gauge)) g->service_mouse_register(list, false);
}

void trigger_key_event(uint32_t event_id, uint32_t value) {
  // The arguments name neither a root nor a header, so no ownership check happens here; an open
  // scope is enough for the event to reach the host.
  if (current_host) current_host->send_key_event(event_id, value);
}

void lookup_var(frame::ModuleVar* var) {
  if (current_instance) current_instance->service_lookup(var);
}

// Services of the host platform that no module of this panel calls.
void unused_service() {}

// One table serves every Host in the process and holds no context, which is why the services go
// through the thread-local pointers. Designated initialisers must keep the member order of the
// struct.
frame::HostPanelServices Services = {
    .element_list_query = element_list_query,
    .element_list_install = element_list_install,
    .element_list_initialize = element_list_initialize,
    .element_list_update = element_list_update,
    .element_list_generate = element_list_generate,
    .element_list_draw = element_list_draw,
    .unused_after_draw = {unused_service, unused_service},
    .element_list_kill = element_list_kill,
    .mouse_list_install = mouse_list_install,
    .mouse_list_register = mouse_list_register,
    .mouse_list_unregister = mouse_list_unregister,
    .unused_after_unregister = {unused_service, unused_service},
    .trigger_key_event = trigger_key_event,
    .unused_after_trigger = {unused_service, unused_service},
    .lookup_var = lookup_var,
};

}  // namespace

// The initialisers save the old pair before the body overwrites it. If a scope for B opens inside
// one for A, services see B until it closes and then A again.
CallScope::CallScope(Host& host, GaugeInstance* instance)
    : previous_host_(current_host), previous_instance_(current_instance) {
  current_host = &host;
  current_instance = instance;
}

// This restores the right pair only when scopes close in reverse order on the thread that opened
// them, as local variables do.
CallScope::~CallScope() {
  current_host = previous_host_;
  current_instance = previous_instance_;
}

Host* CallScope::host() { return current_host; }
GaugeInstance* CallScope::instance() { return current_instance; }

Host::Host(std::unique_ptr<Systems> systems) : systems_(std::move(systems)) {
  // The variable types are declared before the reset, so the systems fill a state whose types are
  // already known.
  declare_variable_types(state_.variables);
  systems_->reset(state_);
}

Host::~Host() = default;

frame::HostPanelServices* Host::services() { return &Services; }

void Host::send_key_event(uint32_t id, uint32_t value) {
  // A local copy stamped with host time, so a listener that clears the log still holds a valid
  // event. The listener runs last, when the systems have already handled the event.
  KeyEvent event{id, value, state_.time_s};
  append_bounded(key_events_, event, KeyEventLogKeep);
  systems_->key_event(state_, id, value);
  if (on_key_event) on_key_event(event);
}

void Host::advance(double dt_s) {
  // The negated test turns away NaN as well as zero and negative steps; `dt_s <= 0` would let NaN
  // through and spoil the host time for good.
  if (!(dt_s > 0)) return;
  state_.time_s += dt_s;
  systems_->advance(state_, dt_s);
}

void Host::warn(const std::string& message) {
  // The raw message is what is remembered, not the shortened printable line.
  if (!warned_.remember(message)) return;
  tell(message);
}

void Host::tell(const std::string& message) {
  const std::string line = printable(message, ToldBytes);
  if (on_warning) on_warning(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

void Host::attach(GaugeInstance* instance) {
  // Gauges are compared by the address of their header, because the look-ups below return the
  // first match and could never reach a second instance of the same gauge. Throwing before the
  // push leaves the list unchanged.
  for (GaugeInstance* other : instances_)
    if (&other->module().gauge() == &instance->module().gauge())
      throw ModuleError(instance->module().path() + ": the gauge is already installed once");
  instances_.push_back(instance);
}

void Host::detach(GaugeInstance* instance) { std::erase(instances_, instance); }

GaugeInstance* Host::instance_for_root(const frame::ElementHeader* root) const {
  for (GaugeInstance* g : instances_)
    if (g->module().root() == root) return g;
  return nullptr;
}

GaugeInstance* Host::instance_for_gauge(const frame::GaugeHeader* gauge) const {
  for (GaugeInstance* g : instances_)
    if (&g->module().gauge() == gauge) return g;
  return nullptr;
}

}  // namespace panel
