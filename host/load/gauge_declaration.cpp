/*
 * Follows a loaded module from its two exported symbols to its gauge header, checking that each
 * record lies in the module's image before reading it. Problems that leave nothing to follow end
 * the walk at once with a null gauge; wrong values in a record that can be read are added to the
 * list and the walk goes on. A non-null gauge therefore does not mean that the module passed: the
 * caller must look at the problem list too.
 */
#include "gauge_declaration.h"

#include <dlfcn.h>

#include <utility>

#include "host/load/declaration_limits.h"
#include "host/load/hex_id.h"

namespace panel {

namespace {

// The scan reads at most 17 slots: a null right after 16 gauges still gives an exact count, while
// 17 slots without a null leave count at 17 and are told as too many.
constexpr size_t MaxGaugesListed = 16;
using declaration_limits::MaxNameLength;

}  // namespace

GaugeDeclaration walk_gauge_declaration(const ModuleSegments& image, void* handle, std::vector<std::string>& out) {
  GaugeDeclaration found;
  void* linkage = dlsym(handle, "Linkage");
  void* imports = dlsym(handle, "ImportTable");
  if (!linkage || !imports) {
    out.push_back(!linkage && !imports ? "does not export Linkage or ImportTable"
                  : !linkage           ? "does not export Linkage"
                                       : "does not export ImportTable");
    return found;
  }
  if (!image.readable(linkage, sizeof(frame::Linkage), alignof(frame::Linkage))) {
    out.push_back("Linkage lies outside the module");
    return found;
  }
  if (!image.writable(imports, sizeof(frame::ImportTable), alignof(frame::ImportTable))) {
    out.push_back("ImportTable lies outside the module's writable data");
    return found;
  }
  found.linkage = static_cast<frame::Linkage*>(linkage);
  found.imports = static_cast<frame::ImportTable*>(imports);
  if (found.linkage->module_id != frame::ModuleId)
    out.push_back("wrong module id " + hex_id(found.linkage->module_id) + " in Linkage (" + hex_id(frame::ModuleId) +
                  " expected)");
  if (found.imports->entries[0].id != frame::ServicesImportId)
    out.push_back("ImportTable's first entry has id " + hex_id(found.imports->entries[0].id) + " (" +
                  hex_id(frame::ServicesImportId) + " expected)");
  if (found.imports->entries[1].id != 0) out.push_back("ImportTable is not ended by an empty entry");

  const auto* list = found.linkage->gauges;
  size_t count = 0;
  for (; count <= MaxGaugesListed; ++count) {
    // Checked slot by slot, since the list's length is unknown until its null is met.
    if (!image.readable(nth(list, count), sizeof *list, alignof(frame::GaugeHeader*))) {
      out.push_back("Linkage's gauge list lies outside the module");
      return found;
    }
    if (list[count] == nullptr) break;
  }
  if (count == 0) {
    out.push_back("Linkage lists no gauge");
    return found;
  }
  if (count > 1) {
    out.push_back("Linkage lists " + (count > MaxGaugesListed ? "too many" : std::to_string(count)) +
                  " gauges (a module declares exactly one)");
    return found;
  }
  if (!image.writable(list[0], sizeof(frame::GaugeHeader), alignof(frame::GaugeHeader))) {
    out.push_back("the gauge header lies outside the module's writable data");
    return found;
  }
  // Set only here, so each return above leaves the gauge null.
  found.gauge = list[0];
  const auto& g = *found.gauge;
  if (g.header_version != frame::HeaderVersion700 && g.header_version != frame::HeaderVersion610)
    out.push_back("header version " + std::to_string(g.header_version) + " (700 or 610 expected)");
  bool named = false;
  // The terminator must come within MaxNameLength bytes, each checked before it is read. For "ALT"
  // it is found at i = 3; an empty name ends at i = 0 and counts as unnamed.
  for (size_t i = 0; i < MaxNameLength && image.readable(nth(g.gauge_name, i), 1); ++i)
    if (g.gauge_name[i] == '\0') {
      named = i > 0;
      break;
    }
  if (!named) out.push_back("the gauge has no readable name");
  const std::pair<const char*, const void*> routines[] = {
      {"query", reinterpret_cast<const void*>(g.lifecycle.query)},
      {"install", reinterpret_cast<const void*>(g.lifecycle.install)},
      {"initialize", reinterpret_cast<const void*>(g.lifecycle.initialize)},
      {"update", reinterpret_cast<const void*>(g.lifecycle.update)},
      {"generate", reinterpret_cast<const void*>(g.lifecycle.generate)},
      {"draw", reinterpret_cast<const void*>(g.lifecycle.draw)},
      {"kill", reinterpret_cast<const void*>(g.lifecycle.kill)},
  };
  // Each address is tested without being called, and each failure is told by the routine's name.
  for (auto [what, fn] : routines)
    if (!image.executable(fn)) out.push_back(std::string("the lifecycle routine ") + what + " is not code of the module");
  if (g.default_width_mm == 0) out.push_back("the gauge declares a default width of 0 mm");
  return found;
}

}  // namespace panel
