// The panel served beside a running panel session: the window's (`panel run
// --serve`) or `panel serve`'s own, headless.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/compose/panel_session.h"
#include "host/serve/server.h"
#include "host/flightgear/link_options.h"

namespace panel::serve {

class ServedPanel {
 public:
  // `layout_path` and `module_dir` as the session was given them (empty:
  // the defaults), for the panel's paint and the layout's named views.
  // `wake` is called from a server thread when a device's input waits.
  // Throws LayoutError for a broken layout.
  ServedPanel(PanelSession& session, const std::string& layout_path, const std::string& module_dir, const ServeOptions& options,
              std::function<void()> wake = {});
  ~ServedPanel();

  // Starts listening and prints the addresses to open on stdout. Returns ""
  // or why the server cannot listen.
  std::string start();
  Server& server() { return *server_; }

  // On the panel's thread, once a loop: the devices' input, an update when
  // it pressed or released something (so that a tap's picture leaves at
  // once), and the pictures of what changed.
  void pump();

 private:
  PanelSession& session_;
  std::unique_ptr<RunningPanel> panel_;
  std::unique_ptr<Server> server_;
};

// The running panel `panel serve` serves: as `panel run` takes it.
struct ServedSessionOptions {
  std::string module_dir;     // empty: the default module folder
  std::string layout_path;    // empty: the shipped layout
  std::string scenario_path;  // empty: the demo flight
  bool no_scenario = false;   // the aircraft stays parked
  bool start_paused = false;  // the flight stands still: no update runs but for a device's input
  double start_at_s = 0;
  double time_scale = 1.0;
  bool night = false;
  double night_flood = 0;
  bool watch = false;
  bool flightgear = false;
  flightgear::LinkOptions flightgear_link;
};

struct ServeCommandOptions {
  ServedSessionOptions panel;
  ServeOptions serve;
};

// `panel serve`: the panel headless, served until SIGINT or SIGTERM. Returns
// the exit status (0, 1 when it cannot listen, 2 for a bad file).
int run_serve(const ServeCommandOptions& options);

}  // namespace panel::serve
