// The walk from a loaded module's exports to its one gauge header: Linkage
// and ImportTable where the module's data lies and as every module fills
// them, exactly one gauge listed, its header's version, name, lifecycle
// routines and width.
#pragma once

#include <string>
#include <vector>

#include "frame/gauge.h"
#include "host/load/module_segments.h"

namespace panel {

struct GaugeDeclaration {
  frame::Linkage* linkage = nullptr;
  frame::ImportTable* imports = nullptr;
  frame::GaugeHeader* gauge = nullptr;  // null when the walk could not reach it
};

// The exports found by the loader in `handle`, walked to the gauge header;
// every problem goes to `out`.
GaugeDeclaration walk_gauge_declaration(const ModuleSegments& image, void* handle, std::vector<std::string>& out);

}  // namespace panel
