/*
 * Runs a panel session fed by FlightGear and prints what its gauges show as JSON lines.
 * run_live_probe builds the session, picks the gauges, waits for a first good line and then for
 * the property types, and after that alternates between stepping the session and printing. The
 * source is created inside the session's factory callback and owned by the session; the probe
 * keeps a plain pointer to it for polling and for the link and origin reports. Problems go to the
 * error callback as text and come back as an exit status.
 */
#include "live_probe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/aircraft/registry.h"
#include "host/compose/panel_session.h"
#include "host/load/module_file.h"
#include "host/panel/layout.h"
#include "host/panel/scenario.h"
#include "host/probe/probe.h"

namespace panel::flightgear {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

nlohmann::ordered_json gauge_report(const PanelView::Placed& p) {
  const ModuleRecord& m = *p.module;
  const frame::Size size = m.background_size();
  nlohmann::ordered_json out = {{"module", m.name()},
                                {"gauge", m.gauge_name()},
                                {"header_version", m.header_version()},
                                {"default_width_mm", m.default_width_mm()},
                                {"size", {size.width, size.height}}};
  auto elements = nlohmann::ordered_json::array();
  for (const ElementDisplay& d : p.gauge->display()) elements.push_back(element_json(d));
  out["elements"] = elements;
  out["key_events"] = nlohmann::ordered_json::array();  // nothing is clicked here
  auto calls = nlohmann::ordered_json::array();
  for (const MouseFunctionCall& c : p.gauge->mouse_function_calls()) calls.push_back({{"area", c.entry}, {"returned", c.returned}});
  out["mouse_functions"] = calls;
  out["lookups"] = p.gauge->lookups();
  if (p.gauge->failed()) out["failure"] = p.gauge->failure();
  return out;
}

// Every token the gauges read and every one the mapping feeds: its value
// and where it comes from.
nlohmann::ordered_json token_report(const FlightGearSource& source, const VariableStore& v) {
  std::vector<uint32_t> all(source.bound().begin(), source.bound().end());
  // A mapped token that a gauge also reads is already in the list and is not added again.
  for (const TokenMapping& m : source.mapping().tokens)
    if (std::find(all.begin(), all.end(), m.token) == all.end()) all.push_back(m.token);
  auto tokens = nlohmann::ordered_json::array();
  for (uint32_t t : all) {
    const VariableInfo* info = find_variable(t);
    // Integer tokens are shown raw, so a BCD value appears as the plain number its bits make:
    // 0x1852, the digits of 18.52, is printed as 6226.
    const double value = v.type_of(t) == VarType::Integer ? double(v.raw(t)) : v.number(t);
    tokens.push_back({{"token", t}, {"name", info ? std::string(info->name) : std::string()}, {"value", value},
                      {"origin", source.origin(t)}});
  }
  return tokens;
}

}  // namespace

std::string wait_for_first_line(FlightGearSource& source, double wait_s) {
  const auto start = Clock::now();
  while (!source.has_values()) {
    source.poll();
    if (source.has_values()) break;
    // The time is checked after a poll, so even a wait of 0 reads once what has already arrived.
    if (seconds_since(start) >= wait_s) {
      // Lines refused for their signature explain the silence better than a timeout does, so that
      // message goes first.
      if (std::string p = source.problem(); !p.empty()) return p;
      char text[64];
      std::snprintf(text, sizeof text, " within %g s", wait_s);
      const std::string where = source.link_status().empty() ? "" : source.link_status().front();
      return "no line from FlightGear" + std::string(text) + " (" + where + ")";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

int run_live_probe(const LiveProbeRequest& r, std::ostream& out, const std::function<void(const std::string&)>& error) {
  try {
    PanelSessionOptions so;
    so.module_dir = r.module_dir;
    so.layout_path = r.layout;
    FlightGearSource* fg = nullptr;
    const FlightGearOptions fo = source_options(r.link);
    // The callback runs while the session is being built, so fo is captured by value and fg by
    // reference. fg is dereferenced further down and points into the session, so it must not be
    // used beyond the session's life.
    so.make_source = [fo, &fg] {
      auto source = make_flightgear_source(fo);
      fg = source.get();
      return std::unique_ptr<Systems>(std::move(source));
    };
    PanelSession session(so);
    // These pointers are not owning: the placed gauges belong to the session's view.
    std::vector<const PanelView::Placed*> chosen;
    for (const std::string& name : r.gauges) {
      const PanelView::Placed* found = nullptr;
      for (const auto& p : session.view().gauges())
        if (p->module && p->module->name() == name) found = p.get();
      if (!found) {
        std::string placed;
        for (const auto& p : session.view().gauges())
          if (p->module) placed += (placed.empty() ? "" : ", ") + p->module->name();
        error("gauge '" + name + "' is not placed on the layout (placed: " + placed + ")");
        return 2;
      }
      chosen.push_back(found);
    }
    if (r.gauges.empty())
      for (const auto& p : session.view().gauges())
        if (p->module && p->gauge) chosen.push_back(p.get());
    if (std::string problem = wait_for_first_line(*fg, r.wait_s); !problem.empty()) {
      error(problem);
      return 1;
    }
    // Which properties the flown aircraft has, so that every origin is
    // true, as long as a property server answers within the wait.
    const auto asked = Clock::now();
    // This wait has its own allowance of wait_s on top of the first one. Running out of it is no
    // error; the probe goes on with the types unknown.
    while (fg->property_client() && !fg->property_client()->types_known() && seconds_since(asked) < r.wait_s) {
      fg->poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Polling does not step the aircraft, so one step is made before the first report. The clock
    // for t starts after it and leaves the waits out.
    session.step(DefaultUpdateInterval_s);
    const auto start = Clock::now();
    double next_line_s = 0;
    for (;;) {
      const double now_s = seconds_since(start);
      // Printing comes before the end check, so for_s = 0 still gives one line. With for_s = 3 and
      // every_s = 1, lines fall due at 0, 1, 2 and 3 seconds.
      if (now_s >= next_line_s) {
        nlohmann::ordered_json line = {{"t", std::round(now_s * 1000) / 1000}};
        line["link"] = fg->link_status();
        line["link_lost"] = fg->link_lost();
        auto gauges = nlohmann::ordered_json::array();
        for (const PanelView::Placed* p : chosen) gauges.push_back(gauge_report(*p));
        line["gauges"] = gauges;
        line["tokens"] = token_report(*fg, session.host().state().variables);
        // The replace handler puts a substitute character for invalid UTF-8 in a gauge's text,
        // where the default would throw and end the probe.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
        if (!out) return 1;
        // Counted from the previous due time and not from now, so that late passes do not add up
        // to a drift.
        next_line_s += r.every_s;
      }
      if (now_s >= r.for_s) break;
      std::this_thread::sleep_for(std::chrono::duration<double>(DefaultUpdateInterval_s));
      session.step(DefaultUpdateInterval_s);
    }
    return 0;
  } catch (const MappingError& e) {
    error(e.what());
    return 2;
  } catch (const LinkError& e) {
    // A failed link shares status 1 with the timeout; the other exceptions caught here mean bad
    // input and give 2.
    error(e.what());
    return 1;
  } catch (const LayoutError& e) {
    error(e.what());
    return 2;
  } catch (const ModuleError& e) {
    error(e.what());
    return 2;
  }
}

}  // namespace panel::flightgear
