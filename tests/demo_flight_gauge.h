// Gauges through the shipped demonstration flight, for gauge tests: the
// shipped layout and flight run by a panel session as the window runs them,
// the gauge found where the layout places it, and what it shows handed to
// the test after every update.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/compose/panel_session.h"
#include "host/evaluate/display.h"
#include "host/load/module_file.h"
#include "host/probe/probe.h"

namespace panel::test {

// A file of the shipped panels, which the build copies beside the module folder.
inline std::string shipped_panel_file(const std::string& name) {
  return (std::filesystem::path(default_module_dir()).parent_path() / "panels" / name).string();
}

// The shipped layout flying the shipped demonstration flight.
inline PanelSessionOptions shipped_demo_flight_panel() {
  return {.layout_path = shipped_panel_file("default_layout.toml"),
          .scenario_path = shipped_panel_file("demo_flight.toml")};
}

// The module's gauge where the layout places it; throws when it is not on the panel.
inline const PanelView::Placed& placed_gauge(PanelSession& session, const std::string& module) {
  for (const auto& p : session.view().gauges())
    if (p->module && p->module->name() == module && p->gauge) return *p;
  throw std::runtime_error(module + " is not on the panel");
}

// Flies the demonstration flight from its start up to `until_s` at the
// panel's update rate, calling `each` with the flight's time and the gauge's
// display after every update.
inline void fly_demo_flight(const std::string& module, double until_s,
                            const std::function<void(double t_s, const std::vector<ElementDisplay>&)>& each) {
  PanelSession session(shipped_demo_flight_panel());
  const PanelView::Placed& gauge = placed_gauge(session, module);
  while (session.scenario_time_s() < until_s) {
    session.step(DefaultUpdateInterval_s);
    each(session.scenario_time_s(), gauge.gauge->display());
  }
}

}  // namespace panel::test
