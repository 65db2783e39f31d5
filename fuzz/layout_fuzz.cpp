// The panel layout reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/panel/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    panel::Layout layout = panel::parse_layout(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml");
    // What the panel asks of a layout it accepted.
    for (const panel::GaugePlacement& g : layout.gauges) {
      if (layout.find(g.module) == nullptr) __builtin_trap();
      layout.size_of(g, 57, 200, 100);
    }
  } catch (const panel::LayoutError&) {
  }
  return 0;
}
