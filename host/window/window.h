// The interactive panel window: the whole panel in a resizable window, the
// flight running under it, the mouse working the gauges, and an inspector of
// the aircraft's variables, failures and key events.
#pragma once

#include <string>

#include "host/flightgear/link_options.h"
#include "host/serve/serve_options.h"

namespace panel {

// The largest the window may be, in device pixels on a side: an 8K screen
// and more, while every buffer the window keeps at its size (the panel's
// frame and background, the window's surface or texture, a screenshot) stays
// a few hundred megabytes. A script may not ask for more, in screen points,
// and the window is never made larger than this (its maximum size says so).
inline constexpr int MaxWindowSide = 8192;
// The window's first size, screen points per panel pixel (--scale).
inline constexpr double MinWindowScale = 0.1, MaxWindowScale = 8;

struct WindowOptions {
  std::string module_dir;     // where the gauge modules are; empty: the host's default folder
  std::string layout_path;    // the panel layout; empty: the layout that ships with the project
  std::string scenario_path;  // the flight; empty: the demo flight that ships with the project
  bool no_scenario = false;   // true: no flight at all, the aircraft stays parked
  bool start_paused = false;  // the flight starts paused
  double start_at_s = 0;      // the flight starts this far into its scenario (0 to 86400 s)
  double time_scale = 1.0;    // host seconds per real second while the flight runs (0.25 to 16)
  bool night = false;         // start in night lighting
  double night_flood = 0;     // the panel's flood light at night, 0 (off) to 1 (full); given, it starts the night
  double window_scale = 1.0;  // the window's first size: screen points per panel pixel (fitted to the screen)
  bool inspector = false;     // start with the inspector open
  bool watch = false;         // reload a gauge whose module file is replaced while the window runs
  // FlightGear drives the panel instead of the simulated aircraft: its lines
  // are listened for and clicks go to its property server as flightgear_link
  // says (loopback and the mapping's ports unless told otherwise).
  bool flightgear = false;
  flightgear::LinkOptions flightgear_link;
  // Served to browsers beside the window (run --serve; host/serve/server.h).
  serve::ServeOptions serve;

  // For tests and scripted checks: after `screenshot_after_s` seconds of the
  // window's clock, the window's frame as presented is written to
  // `screenshot_path` as a PNG and the window closes.
  std::string screenshot_path;
  double screenshot_after_s = 1.0;
  // A file of timed mouse and key actions performed as if a user did them
  // (see input_script.h for its lines).
  std::string script_path;
  // A file that gets one line for every frame the window presents: the
  // window's clock in seconds, why ("update", "input", "expose", ...) and
  // the real seconds since the window's loop began.
  std::string frame_log_path;
  // The layout editor (host/window/edit_mode.h): edit mode on from the start,
  // on this layout file (empty: the --layout, else the shipped one); a file
  // that does not exist yet starts as an empty panel, made on the first save.
  bool edit = false;
  std::string edit_path;
};

// The first problem of the options (a value out of range, or two that
// exclude each other); "" when there is none. Nothing is opened or read.
std::string window_options_problem(const WindowOptions& options);

// Opens the window and runs until it is closed. Returns 0 when closed
// normally, 1 when the window cannot be opened or a screenshot cannot be
// written, 2 when an option or a file it names is unusable (each told on
// stderr in one line).
int run_window(const WindowOptions& options);

// The keys of the window, for the command's help.
inline constexpr const char* WindowKeyHelp =
    "Keys in the panel window:\n"
    "  N           day or night lighting\n"
    "  [ ]         the panel's flood light at night a step dimmer or brighter (off to full)\n"
    "  Space       pause or resume the flight\n"
    "  1 2 3 4     time scale 1x, 2x, 4x, 8x\n"
    "  + -         time scale a step up or down (1/4x to 16x)\n"
    "  R           restart the flight\n"
    "  F11 or F    full screen on or off\n"
    "  F12         screenshot of the panel (a PNG in the current folder)\n"
    "  Tab or I    inspector on or off\n"
    "  H           outline every mouse area\n"
    "  E           edit mode: arrange the layout by hand (the flight goes on beneath)\n"
    "  Esc         leave full screen, otherwise quit\n"
    "  Ctrl+Q      quit\n"
    "Mouse: click switches, buttons and knobs as on the aircraft; hold a knob to keep it turning.\n"
    "Resting the pointer on a gauge shows what it is.\n"
    "In edit mode (E, or run --edit [LAYOUT]) the pointer arranges instead of working the gauges:\n"
    "  drag an item to move it, a selected item's corner to resize it; drag on the empty panel for a band;\n"
    "  Shift-click adds to the selection or takes out; drag a module from the editor's palette to place it\n"
    "  arrows       nudge the selection a panel pixel (Shift: ten)\n"
    "  G            grid snapping on or off (its size in the editor's window); snapping to other items shows guides\n"
    "  Alt+Left Alt+Right Alt+Up Alt+Down   align left, right, top or bottom edges\n"
    "  Alt+C Alt+M  align centres across or middles down; Alt+H Alt+V spread evenly across or down\n"
    "  Delete       remove the selection; L and P add a label or a plate at the pointer; Ctrl+A select all\n"
    "  Ctrl+Z Ctrl+Shift+Z   undo, redo\n"
    "  Ctrl+S Ctrl+Shift+S   save in place (atomically), save under a new name\n"
    "  Esc          during a drag puts it back; leaving with unsaved edits asks first\n"
    "Scripts (--script) drive the editor too: 'click X Y Shift', 'key Ctrl+Shift+Z', 'field NAME VALUE',\n"
    "  'button NAME' and 'palette MODULE' (takes the module; the next release over the panel places it).\n"
    "  Fields: x y width height (\"auto\": the module's proportions) module text size grid panel-width\n"
    "    panel-height label-text save-as (saves under the name given)\n"
    "  Buttons: edit fold save undo redo delete select-all align-left align-centre-x align-right align-top\n"
    "    align-centre-y align-bottom distribute-horizontally distribute-vertically add-label add-plate\n"
    "    snap-grid snap-items, and save-and-leave leave stay for the question asked before leaving\n";

}  // namespace panel
