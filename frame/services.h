// The host's table of services, placed in every module's ImportTable before
// anything of the module runs. Slots marked unused are services of the host
// platform that no module of this panel calls; the host fills them with
// harmless entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "element.h"
#include "mouse.h"

namespace frame {

struct GaugeHeader;

// The parameter the host passes to install and generate; modules pass it on
// unchanged and never read it.
using HostParameter = uintptr_t;

using UnusedService = void (*)();

struct HostPanelServices {
  // Element-list services, one per lifecycle routine, given the root element.
  void (*element_list_query)(ElementHeader* root){};
  void (*element_list_install)(ElementHeader* root, HostParameter parameter){};
  void (*element_list_initialize)(ElementHeader* root){};
  void (*element_list_update)(ElementHeader* root){};
  void (*element_list_generate)(ElementHeader* root, HostParameter parameter){};
  void (*element_list_draw)(ElementHeader* root){};
  UnusedService unused_after_draw[2]{};
  void (*element_list_kill)(ElementHeader* root){};
  // Mouse-list services, used by the header-version-610 gauges.
  void (*mouse_list_install)(MouseArea* list, GaugeHeader* gauge, Size background){};
  void (*mouse_list_register)(MouseArea* list, GaugeHeader* gauge){};
  void (*mouse_list_unregister)(MouseArea* list, GaugeHeader* gauge){};
  UnusedService unused_after_unregister[2]{};
  // Performs a key event on the simulated aircraft at once.
  void (*trigger_key_event)(uint32_t event_id, uint32_t value){};
  UnusedService unused_after_trigger[2]{};
  // Fills var->value with the token's present value.
  void (*lookup_var)(ModuleVar* var){};
};

// The table's slots as the modules index them: one pointer each, in order.
static_assert(std::is_standard_layout_v<HostPanelServices> && sizeof(HostPanelServices) == 18 * sizeof(void*));
static_assert(offsetof(HostPanelServices, element_list_query) == 0 &&
              offsetof(HostPanelServices, element_list_install) == 8 &&
              offsetof(HostPanelServices, element_list_initialize) == 16 &&
              offsetof(HostPanelServices, element_list_update) == 24 &&
              offsetof(HostPanelServices, element_list_generate) == 32 &&
              offsetof(HostPanelServices, element_list_draw) == 40 &&
              offsetof(HostPanelServices, unused_after_draw) == 48 &&
              offsetof(HostPanelServices, element_list_kill) == 64 &&
              offsetof(HostPanelServices, mouse_list_install) == 72 &&
              offsetof(HostPanelServices, mouse_list_register) == 80 &&
              offsetof(HostPanelServices, mouse_list_unregister) == 88 &&
              offsetof(HostPanelServices, unused_after_unregister) == 96 &&
              offsetof(HostPanelServices, trigger_key_event) == 112 &&
              offsetof(HostPanelServices, unused_after_trigger) == 120 &&
              offsetof(HostPanelServices, lookup_var) == 136);

}  // namespace frame
