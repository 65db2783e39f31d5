/*
 * Passes each lifecycle call to the host's element-list services with the root element of the
 * module's first gauge. The service table, gauge and root are looked up afresh on every call, so
 * Linkage and ImportTable must be filled before the first one.
 */
#include "lifecycle.h"

namespace frame {

namespace {

GaugeHeader* gauge() { return ::Linkage.gauges[0]; }
ElementHeader* root() { return gauge()->root_slot[0]; }

}  // namespace

HostPanelServices& host() { return *::ImportTable.entries[0].services; }

void forward_query() { host().element_list_query(root()); }
void forward_install(HostParameter parameter) { host().element_list_install(root(), parameter); }
void forward_initialize() { host().element_list_initialize(root()); }
void forward_update() { host().element_list_update(root()); }
void forward_generate(HostParameter parameter) { host().element_list_generate(root(), parameter); }
void forward_draw() { host().element_list_draw(root()); }
void forward_kill() { host().element_list_kill(root()); }

void install_with_mouse_list(HostParameter parameter, MouseArea* list) {
  forward_install(parameter);
  // Must follow forward_install, because loaded_size is read here and describes the background as
  // loaded.
  host().mouse_list_install(list, gauge(), root()->loaded_size);
  host().mouse_list_register(list, gauge());
}

void kill_with_mouse_list(MouseArea* list) {
  forward_kill();
  host().mouse_list_unregister(list, gauge());
}

}  // namespace frame
