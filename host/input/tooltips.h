// The host's tooltip texts, by help id.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// The text shown for a help id; empty for 0 or an id the host has no text for.
std::string tooltip_text(uint32_t help_id);

}  // namespace panel
