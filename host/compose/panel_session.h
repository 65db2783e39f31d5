// A running panel: the host with a source of variables (the simulated
// aircraft unless told otherwise) under the panel's own behaviour, the panel view and,
// when one is given, a flight scenario played alongside the host's clock.
// The window, headless pictures of a layout and the benchmark all step the
// panel through here, so they agree on what a moment of a flight shows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/compose/panel_design.h"
#include "host/compose/module_watcher.h"
#include "host/compose/panel_view.h"
#include "host/evaluate/host.h"
#include "host/panel/scenario.h"

namespace panel {

struct PanelSessionOptions {
  std::string module_dir{};     // empty: the default module folder
  std::string layout_path{};    // empty: the default layout (or every module in rows)
  std::optional<Layout> layout{};  // given: this layout, already read (the layout editor's), instead of layout_path's file
  std::string scenario_path{};  // empty: no scenario
  double scale = 1.0;
  Lighting lighting = Lighting::Day;
  // Each gauge in a worker process of its own (host/contain/contained_gauge.h).
  bool contained = true;
  // Reload a module whose file is replaced while the panel runs.
  bool watch = false;
  // Whether a step leaves a replacement's trial running beside the panel
  // (its old gauge runs on, and a later step swaps the new one in) rather
  // than waiting for it. The window's loop does; headless steps wait.
  bool reload_beside = false;
  // Hears the host's warnings from the start, those said while the panel loads included.
  std::function<void(const std::string&)> on_warning{};
  // Makes the source of the aircraft's variables; empty: the simulated aircraft.
  std::function<std::unique_ptr<Systems>()> make_source{};
};

class PanelSession {
 public:
  // Throws LayoutError or ScenarioError for a broken file (or a panel too
  // large at the scale), ModuleError for a module folder that cannot be used.
  explicit PanelSession(const PanelSessionOptions& options);
  ~PanelSession();

  Host& host() { return *host_; }
  PanelView& view() { return *view_; }
  const Scenario* scenario() const { return scenario_ ? &*scenario_ : nullptr; }
  double scenario_time_s() const { return player_ ? player_->time_s() : host_->state().time_s; }

  // One host step of dt_s: the aircraft moves, the scenario plays on, a held
  // button repeats (after real_dt_s of the pilot's time; dt_s when not
  // given), and every gauge updates.
  void step(double dt_s, double real_dt_s = -1);
  // Steps at `dt_s` until the scenario (or host) time reaches `t_s`.
  void run_until(double t_s, double dt_s);
  // Back to the start of the scenario (or the parked aircraft).
  void restart();
  // With `watch`: reloads the gauges whose module files were replaced since
  // the last look (every step looks). Returns how many were installed afresh.
  int reload_replaced_modules();

  // The panel's own edits of a variable (the inspector's): set, and handed
  // to the source as a value written back.
  void write(uint32_t token, double value);
  void write_raw(uint32_t token, uint32_t raw);
  // The tokens the installed gauges bind or looked up on their first update.
  const std::vector<uint32_t>& bound_tokens() const { return bound_; }

 private:
  std::unique_ptr<Host> host_;
  std::optional<Scenario> scenario_;
  std::unique_ptr<ScenarioPlayer> player_;
  std::unique_ptr<PanelView> view_;
  std::vector<uint32_t> bound_;
  std::unique_ptr<ModuleWatcher> watcher_;
  bool reload_beside_ = false;
};

}  // namespace panel
