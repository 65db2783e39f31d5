// The key events the aircraft knows, with a name each for logs, scenarios and
// the inspector.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace panel {

struct KeyEventInfo {
  uint32_t id;
  const char* name;     // unique, lower case with underscores; scenarios may name events by it
  const char* meaning;  // what the aircraft does on it
};

// In id order.
std::span<const KeyEventInfo> key_event_registry();

// The event's name, or null for an event the aircraft does not know.
const char* key_event_name(uint32_t id);
// Null when no event has that name.
const KeyEventInfo* find_key_event(std::string_view name);

}  // namespace panel
