// The window's input script reader (panel run --script) on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/window/input_script.h"
#include "host/window/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto steps = panel::parse_input_script(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.script");
    for (size_t i = 1; i < steps.size(); ++i)
      if (steps[i].time_s < steps[i - 1].time_s) __builtin_trap();  // the steps come in time order
    for (const panel::ScriptStep& s : steps)
      if (s.kind == panel::ScriptStep::Kind::Resize && !(s.x >= 1 && s.y >= 1 && s.x <= panel::MaxWindowSide && s.y <= panel::MaxWindowSide))
        __builtin_trap();  // no window larger than the window may be
  } catch (const panel::ScriptError&) {
  }
  return 0;
}
