// The window's options on a command line, shared by the panel command and
// any program that opens the window, so that every one takes the same names.
#pragma once

#include <CLI/CLI.hpp>

#include "host/flightgear/link_cli.h"
#include "host/window/window.h"

namespace panel {

// Adds the window's options to `app`. The module folder is left out unless
// asked for, since the panel command takes it before any subcommand.
inline void add_window_options(CLI::App& app, WindowOptions& o, bool with_module_dir = false) {
  // CLI11 keeps references to these fields and writes them only while app parses, so o must
  // outlive the parse and holds nothing new when this function returns. An option that is not
  // given leaves its field as WindowOptions set it.
  if (with_module_dir) app.add_option("--modules", o.module_dir, "Folder of the module files");
  app.add_option("--layout", o.layout_path, "The panel layout (TOML; default: the layout shipped with the panel)");
  app.add_option("--scenario", o.scenario_path, "The flight to run (TOML; default: the demo flight)");
  app.add_flag("--no-scenario", o.no_scenario, "Run no flight: the aircraft stays parked until worked by hand");
  app.add_flag("--paused", o.start_paused, "Start with the flight paused");
  // The range check runs during the parse with both ends included: 86400, a full day, passes,
  // while -1 or 86401 ends the parse with an error.
  app.add_option("--start-at", o.start_at_s, "Start the flight this many seconds into its scenario (default 0)")
      ->check(CLI::Range(0.0, 86400.0));
  // Zero lies outside the range, so a standstill is asked for with --paused and not with a scale
  // of 0.
  app.add_option("--time-scale", o.time_scale, "Host seconds per real second (0.25 to 16, default 1)")->check(CLI::Range(0.25, 16.0));
  app.add_flag("--night", o.night, "Start in night lighting");
  // A callback is used because one option sets two fields: --night-flood 0.4 stores 0.4 and turns
  // night lighting on without --night. A level of 0 does so too, giving night lighting with the
  // flood light off.
  app.add_option_function<double>(
         "--night-flood",
         [&o](double level) {
           o.night_flood = level;
           o.night = true;
         },
         "Start in night lighting with the panel's flood light at LEVEL, 0 (off, the default) to 1 (full)")
      ->type_name("LEVEL");
  app.add_option("--scale", o.window_scale, "The window's first size in screen points per panel pixel (default 1, fitted to the screen)")
      ->check(CLI::Range(MinWindowScale, MaxWindowScale));
  app.add_flag("--inspector", o.inspector, "Start with the inspector open");
  flightgear::add_link_options(app, o.flightgear_link,
                               "Fly beside FlightGear: its lines drive the panel, clicks go to its property server");
  app.add_flag("--watch", o.watch,
               "Watch the module files: a gauge whose file is replaced (say, rebuilt) is reloaded within a second; "
               "a broken replacement is refused and its place marked. The layout file too: changed on the disk, the "
               "panel is rearranged; a broken one is refused in one line and the panel kept");
  app.add_option("--screenshot", o.screenshot_path, "Write the window's frame to this PNG after --after seconds, then close");
  // This fills a field of its own, so it parses with or without --screenshot. Zero is accepted,
  // and the longest wait is an hour.
  app.add_option("--after", o.screenshot_after_s, "Seconds of the window's clock before --screenshot (default 1)")
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--frame-log", o.frame_log_path, "Write a line for every frame the window presents to this file");
  // The value is optional, so the callback marks edit mode whenever the option appears, and --edit
  // my.toml also sets edit_path. The vector is tested first because front() on an empty one is
  // undefined.
  app.add_option_function<std::vector<std::string>>(
         "--edit",
         [&o](const std::vector<std::string>& layout) {
           o.edit = true;
           if (!layout.empty()) o.edit_path = layout.front();
         },
         "Start in edit mode (E), arranging LAYOUT by hand (default: the --layout, else the shipped one); a file that "
         "does not exist yet starts as an empty panel and is made on the first save (Ctrl+S)")
      ->expected(0, 1)
      ->type_name("[LAYOUT]");
  app.add_option("--script", o.script_path, "A file of timed mouse and key actions to perform (see the window's documentation)");
}

}  // namespace panel
