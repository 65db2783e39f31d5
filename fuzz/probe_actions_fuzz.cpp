// The probe's actions on a session of a small module: each input is a list
// of actions, one a line, performed in order on a freshly installed gauge
// (a first line "--systems" lets the simulated aircraft answer), and the
// report is made as `panel probe` prints it. Updates and holds are held to
// a few steps each so that an input stays quick; their parsing is the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/probe/probe.h"

namespace {

std::unique_ptr<panel::ModuleFile> module;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  module = panel::ModuleFile::open(PANEL_FUZZ_MODULE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t MaxActions = 32;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  panel::ProbeOptions options;
  options.max_steps = 16;
  if (text.starts_with("--systems\n")) {
    options.systems = true;
    text.remove_prefix(10);
  }
  panel::ProbeSession session(options, *module);
  for (size_t count = 0; !text.empty() && count < MaxActions; ++count) {
    const size_t end = text.find('\n');
    const std::string action(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    try {
      session.run(action);
    } catch (const panel::ProbeError&) {
    }
  }
  session.report().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
