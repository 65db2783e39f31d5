// What may stand as a module's name where a file from someone else (a panel
// layout) names it: a file in the module folder and nowhere else, so that a
// layout cannot make the host load a library from anywhere on the disk.
#pragma once

#include <cctype>
#include <string_view>

namespace panel {

inline constexpr size_t MaxModuleNameLength = 128;

// Letters, digits, '_', '-' and '.', not starting with '.' or '-', without
// "..", a path or a ".so" ending: "airspeed_mach".
inline bool is_module_name(std::string_view name) {
  if (name.empty() || name.size() > MaxModuleNameLength || name.front() == '.' || name.front() == '-') return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return !name.ends_with(".so") && name.find("..") == std::string_view::npos;
}

}  // namespace panel
