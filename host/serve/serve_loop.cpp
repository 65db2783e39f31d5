/*
 * Puts a running panel session on the network, either beside a window that calls pump() once a
 * loop, or headless through run_serve with a loop of its own. In both, device input is applied
 * first, the view is updated next and the changed pictures are published last, all on the panel's
 * thread. Server threads only queue input and call the wake function, which in run_serve sets a
 * flag under loop_mutex and ends the loop's sleep.
 */
#include "serve_loop.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "host/compose/panel_design.h"
#include "host/flightgear/flightgear_source.h"
#include "host/load/module_file.h"
#include "host/load/regular_file.h"
#include "host/serve/panel_view_pictures.h"

namespace panel::serve {

namespace {

PanelDesign design_for(const std::string& layout_path, const std::string& module_dir) {
  const std::string dir = module_dir.empty() ? default_module_dir() : module_dir;
  return layout_path.empty() ? default_panel_design(dir) : design_from_layout(load_layout(layout_path));
}

NamedViews views_for(const std::string& layout_path) {
  std::error_code ec;
  const std::string path = layout_path.empty() ? default_layout_path() : layout_path;
  // Without a shipped layout there are simply no named views. A path the user gave skips this
  // test, so load_layout gets to report what is wrong with it.
  if (layout_path.empty() && !std::filesystem::exists(path, ec)) return {};
  return load_layout(path).views;
}

}  // namespace

ServedPanel::ServedPanel(PanelSession& session, const std::string& layout_path, const std::string& module_dir,
                         const ServeOptions& options, std::function<void()> wake)
    : session_(session) {
  // The pictures come first because the server is built on a reference to them.
  panel_ = std::make_unique<PanelViewPictures>(session.view(), design_for(layout_path, module_dir));
  server_ = std::make_unique<Server>(*panel_, views_for(layout_path), options, std::move(wake));
}

// Members go in reverse order of declaration: the server stops its threads before the pictures
// they rely on disappear.
ServedPanel::~ServedPanel() = default;

std::string ServedPanel::start() {
  if (std::string problem = server_->start(); !problem.empty()) return problem;
  for (const std::string& url : server_->urls()) std::printf("panel: serving the panel at %s (its views: %sviews)\n", url.c_str(),
                                                              url.substr(0, url.find('/', 8) + 1).c_str());
  std::fflush(stdout);
  return "";
}

void ServedPanel::pump() {
  if (server_->apply_input()) session_.view().update();
  server_->publish();
}

namespace {

std::mutex loop_mutex;
std::condition_variable loop_wake;
bool loop_woken = false;
volatile std::sig_atomic_t stop_requested = 0;

// Only sets a flag, as little else is allowed in a signal handler. It wakes nobody; the loop sees
// the flag when its timed wait ends.
extern "C" void request_stop(int) { stop_requested = 1; }

PanelSessionOptions session_options(const ServedSessionOptions& o) {
  PanelSessionOptions s;
  s.module_dir = o.module_dir;
  s.layout_path = o.layout_path;
  if (!o.no_scenario) {
    std::error_code ec;
    if (!o.scenario_path.empty()) s.scenario_path = o.scenario_path;
    else if (std::filesystem::exists(default_scenario_path(), ec)) s.scenario_path = default_scenario_path();
  }
  s.lighting = Lighting::at(o.night, o.night_flood);
  s.watch = o.watch;
  s.reload_beside = true;
  s.on_warning = [](const std::string& m) { std::fprintf(stderr, "panel: %s\n", one_line(m).c_str()); };
  if (o.flightgear) {
    const flightgear::FlightGearOptions fg = flightgear::source_options(o.flightgear_link);
    // The options are captured by value, since the factory outlives this function. A live source
    // replaces the scenario, so its path is cleared below.
    s.make_source = [fg] { return std::unique_ptr<Systems>(flightgear::make_flightgear_source(fg)); };
    s.scenario_path.clear();
  }
  return s;
}

}  // namespace

int run_serve(const ServeCommandOptions& o) {
  constexpr double Step_s = 1.0 / 18;
  std::unique_ptr<PanelSession> session;
  std::unique_ptr<ServedPanel> served;
  try {
    session = std::make_unique<PanelSession>(session_options(o.panel));
    if (o.panel.start_at_s > 0) session->run_until(o.panel.start_at_s, Step_s);
    // The panel's pace: its own, the window's deadline for a slow gauge.
    session->view().set_frame_deadline(true);
    // Declared after the session and so destroyed before it, as it keeps a reference to the
    // session.
    served = std::make_unique<ServedPanel>(*session, o.panel.layout_path, o.panel.module_dir, o.serve, [] {
      std::lock_guard lock(loop_mutex);
      loop_woken = true;
      loop_wake.notify_one();
    });
  } catch (const LayoutError& e) {
    std::fprintf(stderr, "panel: %s\n", one_line(e.what()).c_str());
    return 2;
  } catch (const ScenarioError& e) {
    std::fprintf(stderr, "panel: %s\n", one_line(e.what()).c_str());
    return 2;
  } catch (const ModuleError& e) {
    std::fprintf(stderr, "panel: %s\n", one_line(e.what()).c_str());
    return 2;
  }
  if (std::string problem = served->start(); !problem.empty()) {
    std::fprintf(stderr, "panel: serve: %s\n", problem.c_str());
    return 1;
  }
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  // Writing to a connection the device has closed must fail with an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Step_s));
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Step_s));
  while (!stop_requested) {
    {
      // Asleep until the next update, or a device's input.
      std::unique_lock lock(loop_mutex);
      // The flag is tested under the mutex, so a wake that comes before the wait begins is not
      // lost.
      loop_wake.wait_until(lock, std::min(next, Clock::now() + std::chrono::milliseconds(100)), [] { return loop_woken; });
      loop_woken = false;
    }
    const bool pointer = served->server().apply_input();
    const auto now = Clock::now();
    if (now >= next) {
      if (!o.panel.start_paused) {
        // Only the first argument is scaled: at time_scale 2 it is 1/9 s, while the second stays
        // 1/18 s.
        session->step(Step_s * o.panel.time_scale, Step_s);
      } else if (served->server().holding() || pointer) {
        // Paused, the flight stands still; a held knob still turns.
        session->view().hold(Step_s);
        session->view().update();
      }
      next += step;
      // After a stall the missed updates are skipped, not run in a burst.
      if (next < now) next = now + step;
    } else if (pointer) {
      // A tap is shown at once, not at the next update.
      session->view().update();
    }
    served->server().publish();
  }
  return 0;
}

}  // namespace panel::serve
