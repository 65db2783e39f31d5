// The flight scenario reader on arbitrary text; a scenario it accepts is
// played from start to end on a host without an aircraft.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/panel/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const panel::Scenario scenario =
        panel::parse_scenario(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml");
    panel::HostState state;
    panel::declare_variable_types(state.variables);
    panel::NoSystems systems;
    scenario.apply(state, systems, -1, scenario.duration_s);
    for (const panel::ScenarioTrack& track : scenario.tracks)
      for (const auto& [t, value] : track.points) track.value_at(t);
  } catch (const panel::ScenarioError&) {
  }
  return 0;
}
