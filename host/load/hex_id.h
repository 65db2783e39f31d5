// Ids (resources, help ids, key events) as messages write them: hex, or a
// negative number in decimal.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

std::string hex_id(int64_t id);

}  // namespace panel
