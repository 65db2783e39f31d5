// What a gauge reads and sends, found from its module file: the tokens its
// elements bind and the records its callbacks look up, and the key events its
// mouse areas send and its mouse functions send when clicked. Tests take a
// gauge's bindings from here rather than from a list kept by hand, so that a
// module that binds something new is checked against the aircraft at once.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/load/module_file.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/hostile_tokens.h"  // tokens_read: the tokens a gauge reads

namespace panel::test {

// A point where a left press reaches the given child area (the innermost
// clickable child there); false when inner areas cover all of it.
inline bool point_reaching(const MouseRouter& mouse, int area, double& x, double& y) {
  const ResolvedArea& a = mouse.areas()[size_t(area)];
  x = a.x + a.width / 2;
  y = a.y + a.height / 2;
  if (mouse.clickable_at(x, y) == area) return true;
  for (double py = a.y + 0.5; py < a.y + a.height; py += 1) {
    for (double px = a.x + 0.5; px < a.x + a.width; px += 1) {
      if (mouse.clickable_at(px, py) == area) {
        x = px;
        y = py;
        return true;
      }
    }
  }
  return false;
}

// The points where a left press reaches each child area, in list order.
inline std::vector<std::string> click_actions(const MouseRouter& mouse) {
  std::vector<std::string> clicks;
  for (size_t i = 0; i < mouse.areas().size(); ++i) {
    double x = 0, y = 0;
    if (mouse.areas()[i].child && point_reaching(mouse, int(i), x, y))
      clicks.push_back(click_action(x, y));
  }
  return clicks;
}

// The key events the gauge sends when its child areas are clicked, each id
// once, in the order first sent. What a mouse function sends can hang on the
// gauge's state (a knob that sets the speed or the Mach number by the mode
// engaged), so every area is clicked with every variable at 0, and then, with
// the simulated aircraft answering, after each single area has been clicked.
inline std::vector<uint32_t> key_events_sent(const std::string& module) {
  std::vector<uint32_t> ids;
  std::set<uint32_t> seen;
  auto play = [&](bool systems, const std::vector<std::string>& clicks) {
    ProbeSession session({.module = module, .systems = systems});
    session.run("update");
    for (const std::string& click : clicks) session.run(click), session.run("update");
    for (const KeyEvent& e : session.host().key_events())
      if (seen.insert(e.id).second) ids.push_back(e.id);
  };
  ProbeSession probe({.module = module});
  probe.run("update");
  const std::vector<std::string> clicks = click_actions(probe.gauge().mouse());
  play(false, clicks);
  for (const std::string& first : clicks)
    for (const std::string& then : clicks) play(true, {first, then});
  return ids;
}

struct GaugeBindings {
  std::string module;
  std::vector<uint32_t> tokens;      // variables the gauge binds or looks up
  std::vector<uint32_t> key_events;  // key events its areas and functions send
};

// A deliverable's name or a module file's path.
inline GaugeBindings bindings_of(const std::string& module) {
  ProbeSession session({.module = module});
  session.run("update");
  return {.module = session.module().name(), .tokens = tokens_read(session), .key_events = key_events_sent(module)};
}

// The bindings of every module file the host finds, by deliverable name.
inline const std::vector<GaugeBindings>& gauge_bindings() {
  static const std::vector<GaugeBindings> all = [] {
    std::vector<GaugeBindings> found;
    for (const std::string& path : find_module_files(default_module_dir())) found.push_back(bindings_of(path));
    return found;
  }();
  return all;
}

}  // namespace panel::test
