/*
 * Checks the window's options, gathers the script and runs the window, turning each kind of
 * failure into one line on stderr and an exit status. Options, output paths and script are checked
 * before the window is made, so a mistake there opens nothing. A requested screenshot becomes two
 * extra script steps, which leaves the window a single timeline to follow.
 */
#include "window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/draw/lighting.h"
#include "host/evaluate/resource_shortage.h"
#include "host/flightgear/mapping.h"
#include "host/load/output_file.h"
#include "host/panel/layout.h"
#include "host/panel/scenario.h"
#include "host/window/input_script.h"
#include "host/window/panel_window.h"

namespace panel {

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;

void error_line(const std::string& message) { std::fprintf(stderr, "panel: %s\n", message.c_str()); }

}  // namespace

std::string window_options_problem(const WindowOptions& o) {
  // The ranges are written as negated conditions so that NaN, for which every comparison is false,
  // is refused too.
  if (!(o.time_scale >= 0.25 && o.time_scale <= 16)) return "--time-scale: " + std::to_string(o.time_scale) + " is not between 0.25 and 16";
  if (!(o.window_scale >= MinWindowScale && o.window_scale <= MaxWindowScale))
    return "--scale: " + std::to_string(o.window_scale) + " is not between 0.1 and 8";
  // There is no upper limit here, so infinity would pass the comparison and needs its own test.
  if (!(o.screenshot_after_s >= 0) || !std::isfinite(o.screenshot_after_s))
    return "--after: " + std::to_string(o.screenshot_after_s) + " is not a time in seconds";
  if (o.no_scenario && !o.scenario_path.empty()) return "--scenario: a flight was named together with --no-scenario";
  if (!(o.night_flood >= 0 && o.night_flood <= 1))
    return "--night-flood: " + flood_text(o.night_flood) + " is not a level between 0 (off) and 1 (full)";
  if (!o.edit_path.empty() && !o.layout_path.empty() && o.edit_path != o.layout_path)
    return "--edit: names another layout than --layout (" + o.edit_path + ", " + o.layout_path + ")";
  if (!(o.start_at_s >= 0 && o.start_at_s <= 86400)) return "--start-at: " + std::to_string(o.start_at_s) + " is not between 0 and 86400 seconds";
  return {};
}

int run_window(const WindowOptions& options) {
  if (const std::string problem = window_options_problem(options); !problem.empty()) {
    error_line(problem);
    return ExitBadInput;
  }
  // Files the window is to write are told unusable before it opens.
  for (const auto& [option, path] : {std::pair{"--screenshot", &options.screenshot_path}, std::pair{"--frame-log", &options.frame_log_path}})
    if (!path->empty())
      if (const std::string problem = output_file_problem(*path); !problem.empty()) {
        error_line(std::string(option) + " " + *path + ": " + problem);
        return ExitBadInput;
      }
  std::vector<ScriptStep> script;
  try {
    if (!options.script_path.empty()) script = load_input_script(options.script_path);
  } catch (const ScriptError& e) {
    error_line(e.what());
    return ExitBadInput;
  }
  if (!options.screenshot_path.empty()) {
    ScriptStep picture;
    picture.time_s = options.screenshot_after_s;
    picture.kind = ScriptStep::Kind::Screenshot;
    picture.path = options.screenshot_path;
    ScriptStep quit;
    quit.time_s = options.screenshot_after_s;
    quit.kind = ScriptStep::Kind::Quit;
    // After every scripted step of the same moment, so that the picture shows them.
    auto at = std::upper_bound(script.begin(), script.end(), picture.time_s,
                               [](double t, const ScriptStep& s) { return t < s.time_s; });
    // The script must be in time order for the search. With steps at 1, 2, 2 and 3 s and a picture
    // at 2 s, the picture goes in after both 2 s steps, and the quit between it and the 3 s step.
    // insert may move the vector's storage, so its returned iterator replaces the old one.
    at = script.insert(at, picture);
    script.insert(at + 1, quit);
  }
  try {
    PanelWindow window(options, std::move(script));
    // Only a status of 0 is turned into a failure by a shortage; any other is returned as it is.
    const int status = window.run();
    // Gauges refused for want of resources (told each in its line) make the run a failure.
    return status == 0 && resource_shortages() > 0 ? ExitFailure : status;
  } catch (const LayoutError& e) {
    error_line(e.what());
    return ExitBadInput;
  } catch (const ScenarioError& e) {
    error_line(e.what());
    return ExitBadInput;
  } catch (const flightgear::MappingError& e) {
    error_line(e.what());
    return ExitBadInput;
  } catch (const WindowError& e) {
    error_line(e.what());
    return ExitFailure;
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this general one comes last: earlier, it would take
    // exceptions derived from std::exception away from the handlers that return ExitBadInput.
    error_line(e.what());
    return ExitFailure;
  }
}

}  // namespace panel
