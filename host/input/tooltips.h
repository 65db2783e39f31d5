// The tooltip texts, by help id: the host's own for the shipped gauges, and
// each module's own.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

class ModuleRecord;

// The text shown for a help id; empty for 0 or an id the host has no text for.
std::string tooltip_text(uint32_t help_id);
// The text a gauge's area shows: the module's own for the id (read from its
// file, frame/tooltips.h), else the host's.
std::string tooltip_text(uint32_t help_id, const ModuleRecord& module);

}  // namespace panel
