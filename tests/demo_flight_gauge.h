// One gauge through the shipped demonstration flight, for gauge tests: the
// module file installed on a host with the simulated aircraft, the flight
// played alongside the host's clock as the panel plays it, and what the gauge
// shows handed to the test after every update.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/aircraft/systems.h"
#include "host/evaluate/display.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/host.h"
#include "host/load/module_file.h"
#include "host/panel/scenario.h"
#include "host/probe/probe.h"

namespace panel::test {

// The build copies the shipped panels beside the module folder.
inline std::string shipped_demo_flight() {
  return (std::filesystem::path(default_module_dir()).parent_path() / "panels" / "demo_flight.toml").string();
}

// Flies the demonstration flight from its start up to `until_s` at the
// panel's update rate, calling `each` with the flight's time and the gauge's
// display after every update.
inline void fly_demo_flight(const std::string& module_name, double until_s,
                            const std::function<void(double t_s, const std::vector<ElementDisplay>&)>& each) {
  const auto module = ModuleFile::open(resolve_module(module_name, default_module_dir()));
  const Scenario scenario = load_scenario(shipped_demo_flight());
  Host host(with_panel_behaviour(make_simulated_aircraft()));
  ScenarioPlayer player(scenario);
  player.send = [&](uint32_t id, uint32_t value) { host.send_key_event(id, value); };
  player.start(host.state(), host.systems());
  GaugeInstance gauge(host, *module);
  gauge.install();
  gauge.update();
  while (player.time_s() < until_s) {
    host.advance(DefaultUpdateInterval_s);
    player.step(host.state(), host.systems(), DefaultUpdateInterval_s);
    gauge.update();
    each(player.time_s(), gauge.display());
  }
}

}  // namespace panel::test
