// What every module exports and how its one gauge is declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "element.h"
#include "mouse.h"
#include "services.h"

namespace frame {

inline constexpr uint32_t HeaderVersion700 = 700;
inline constexpr uint32_t HeaderVersion610 = 610;

// The seven lifecycle routines, in the order the header lists them.
struct GaugeLifecycle {
  void (*query)(){};
  void (*install)(HostParameter parameter){};
  void (*initialize)(){};
  void (*update)(){};
  void (*generate)(HostParameter parameter){};
  void (*draw)(){};
  void (*kill)(){};
};

struct GaugeHeader {
  uint32_t header_version{};    // module: 700, or 610 for the older-style modules
  const char* gauge_name{};     // module: the name by which the host finds the gauge
  ElementHeader** root_slot{};  // module: first entry is the root element; only that entry is read
  GaugeLifecycle lifecycle{};   // module
  uint32_t reserved{};          // always 0
  uint32_t default_width_mm{};  // module: the gauge's width on the panel
  void* host_instance{};        // host-owned; declared null
  uint32_t host_flags{};        // host-owned; declared 0
  MouseArea* mouse_areas{};     // module, header version 700 only: the mouse area list, or null
};

inline constexpr uint32_t ModuleId = 0x13;
inline constexpr uint32_t ServicesImportId = 0x0F;

struct Linkage {
  uint32_t module_id{};          // 0x13
  void (*module_init)(){};       // does nothing
  void (*module_deinit)(){};     // does nothing
  uint32_t flags{};              // 0
  uint32_t priority{};           // 0
  uint32_t module_version{};     // 0
  GaugeHeader* const* gauges{};  // exactly one gauge, then null
};

struct ImportEntry {
  uint32_t id{};                  // ServicesImportId, or 0 to end the table
  HostPanelServices* services{};  // filled by the host on load
};

struct ImportTable {
  ImportEntry entries[2]{};
};

static_assert(std::is_standard_layout_v<GaugeHeader> && std::is_standard_layout_v<Linkage> &&
              std::is_standard_layout_v<ImportTable>);
static_assert(sizeof(GaugeLifecycle) == 7 * sizeof(void*));
static_assert(sizeof(GaugeHeader) == 112);
static_assert(offsetof(GaugeHeader, header_version) == 0 && offsetof(GaugeHeader, gauge_name) == 8 &&
              offsetof(GaugeHeader, root_slot) == 16 && offsetof(GaugeHeader, lifecycle) == 24 &&
              offsetof(GaugeHeader, reserved) == 80 && offsetof(GaugeHeader, default_width_mm) == 84 &&
              offsetof(GaugeHeader, host_instance) == 88 && offsetof(GaugeHeader, host_flags) == 96 &&
              offsetof(GaugeHeader, mouse_areas) == 104);
static_assert(sizeof(Linkage) == 48);
static_assert(offsetof(Linkage, module_id) == 0 && offsetof(Linkage, module_init) == 8 &&
              offsetof(Linkage, module_deinit) == 16 && offsetof(Linkage, flags) == 24 &&
              offsetof(Linkage, priority) == 28 && offsetof(Linkage, module_version) == 32 &&
              offsetof(Linkage, gauges) == 40);
static_assert(sizeof(ImportEntry) == 16 && offsetof(ImportEntry, id) == 0 && offsetof(ImportEntry, services) == 8);
static_assert(sizeof(ImportTable) == 2 * sizeof(ImportEntry));

// Each module defines its one gauge under this name; the frame's Linkage
// lists it.
extern GaugeHeader ModuleGauge;

}  // namespace frame

extern "C" {
extern frame::Linkage Linkage;
extern frame::ImportTable ImportTable;
}
