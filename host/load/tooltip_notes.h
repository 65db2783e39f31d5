// A module's own tooltip texts, read from its file's notes ("GAUGETIP"
// entries, written from a table in its source through frame/tooltips.h)
// without running any of its code. What another's file says is checked
// before it is shown: each text bounded, printable UTF-8, each help id once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// At most this many texts in one module.
inline constexpr size_t MaxModuleTooltips = 4096;

// Adds the texts found to `tooltips`, and each problem (one line) to `problems`.
void read_tooltip_notes(const std::string& path, std::map<uint32_t, std::string>& tooltips, std::vector<std::string>& problems);

}  // namespace panel
