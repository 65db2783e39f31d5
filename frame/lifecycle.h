// Lifecycle forwarding. Every routine reads the module's one gauge through
// Linkage, takes the root element from the header's root slot and hands it to
// the host's element-list service of the same name.
#pragma once

#include "gauge.h"

namespace frame {

void forward_query();
void forward_install(HostParameter parameter);
void forward_initialize();
void forward_update();
void forward_generate(HostParameter parameter);
void forward_draw();
void forward_kill();

// The lifecycle of a header-version-700 gauge: forwarding and nothing else.
inline constexpr GaugeLifecycle ForwardingLifecycle{
    .query = forward_query,
    .install = forward_install,
    .initialize = forward_initialize,
    .update = forward_update,
    .generate = forward_generate,
    .draw = forward_draw,
    .kill = forward_kill,
};

struct GaugeDecl {
  const char* gauge_name;
  ElementHeader** root_slot;
  uint32_t default_width_mm;
  MouseArea* mouse_areas;  // or null for none
};

// A header-version-700 gauge with the plain forwarding lifecycle.
constexpr GaugeHeader gauge_700(const GaugeDecl& d) {
  return {.header_version = HeaderVersion700,
          .gauge_name = d.gauge_name,
          .root_slot = d.root_slot,
          .lifecycle = ForwardingLifecycle,
          .reserved = 0,
          .default_width_mm = d.default_width_mm,
          .mouse_areas = d.mouse_areas};
}

// Header version 610: the module handles its own mouse area list.
// Install forwards, then installs the list with the size of the background as
// loaded for the root element, then registers it.
void install_with_mouse_list(HostParameter parameter, MouseArea* list);
// Kill forwards, then unregisters the list.
void kill_with_mouse_list(MouseArea* list);

template <auto& List>
void install_610(HostParameter parameter) {
  install_with_mouse_list(parameter, List.data());
}
template <auto& List>
void kill_610() {
  kill_with_mouse_list(List.data());
}

// The lifecycle of a header-version-610 gauge whose mouse list is `List`;
// `update` is the module's own update routine, which does its work and then
// calls forward_update().
template <auto& List>
constexpr GaugeLifecycle lifecycle_610(void (*update)() = forward_update) {
  return GaugeLifecycle{
      .query = forward_query,
      .install = install_610<List>,
      .initialize = forward_initialize,
      .update = update,
      .generate = forward_generate,
      .draw = forward_draw,
      .kill = kill_610<List>,
  };
}

// A header-version-610 gauge: its lifecycle handles its mouse list, so the
// header names none.
constexpr GaugeHeader gauge_610(const char* gauge_name, ElementHeader** root_slot, const GaugeLifecycle& lifecycle,
                                uint32_t default_width_mm) {
  return {.header_version = HeaderVersion610,
          .gauge_name = gauge_name,
          .root_slot = root_slot,
          .lifecycle = lifecycle,
          .reserved = 0,
          .default_width_mm = default_width_mm,
          .mouse_areas = nullptr};
}

// The host's services, as placed in ImportTable by the host.
HostPanelServices& host();

}  // namespace frame
