/*
 * Builds a host, a panel view and, where asked for, a scenario player and a module watcher, then
 * drives them together one step at a time. Within a step, replaced modules are taken in first,
 * then the host advances, the scenario plays over its state, a held button repeats and the gauges
 * update last, so they show the moment just reached. The view and the watcher's callback both use
 * the host, which therefore has to outlive them.
 */
#include "panel_session.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "host/load/regular_file.h"

namespace panel {

PanelSession::PanelSession(const PanelSessionOptions& options) {
  const std::string dir = options.module_dir.empty() ? default_module_dir() : options.module_dir;
  // A layout already read wins over a path, and a path wins over the default design for the
  // folder.
  PanelDesign design = options.layout              ? design_from_layout(*options.layout)
                       : options.layout_path.empty() ? default_panel_design(dir)
                                                     : design_from_layout(load_layout(options.layout_path));
  if (!options.scenario_path.empty()) scenario_ = load_scenario(options.scenario_path);
  host_ = std::make_unique<Host>(with_panel_behaviour(options.make_source ? options.make_source() : make_simulated_aircraft()));
  host_->on_warning = options.on_warning;
  reload_beside_ = options.reload_beside;
  try {
    view_ = std::make_unique<PanelView>(*host_, design, dir, options.scale, options.contained);
  } catch (const LayoutError& e) {
    // The view knows nothing of files, so the error gets the layout's path here, or the scale
    // option's name when no path was given.
    throw LayoutError((options.layout_path.empty() ? std::string("--scale") : options.layout_path) + ": " + e.what());
  }
  view_->set_lighting(options.lighting);
  if (options.watch) {
    // The folders the placed gauges came from: the module folder, and any a layout names a file in.
    std::vector<std::string> folders{dir};
    for (const auto& p : view_->gauges()) folders.push_back(std::filesystem::path(p->path).parent_path().string());
    watcher_ = std::make_unique<ModuleWatcher>(folders, [host = host_.get()](const std::string& m) { host->tell(m); });
    if (!watcher_->watching()) host_->warn(one_line(dir) + ": cannot watch the module folder; replaced modules are not reloaded");
  }
  // This must come before the tokens are gathered: restart() ends in the first update, during
  // which gauges make their lookups.
  restart();
  // The source hears what the gauges read once they have all been updated once.
  std::set<uint32_t> seen;
  auto add = [&](uint32_t token) {
    if (token != 0 && seen.insert(token).second) bound_.push_back(token);
  };
  for (const auto& p : view_->gauges()) {
    if (p->module)
      for (uint32_t token : p->module->bound_tokens()) add(token);
    for (uint32_t token : p->gauge->lookups()) add(token);
  }
  host_->systems().bind(bound_);
}

int PanelSession::reload_replaced_modules() {
  if (!watcher_) return 0;
  int reloaded = 0;
  // The replacements' trials run beside the panel, never holding up a step.
  if (!reload_beside_) {
    for (const std::string& path : watcher_->replaced()) reloaded += view_->reload(path);
    return reloaded;
  }
  for (const std::string& path : watcher_->replaced()) view_->begin_reload(path);
  return view_->finish_reloads();
}

// Members go in reverse order of declaration: the watcher and the view end before the host they
// refer to.
PanelSession::~PanelSession() = default;

void PanelSession::write(uint32_t token, double value) {
  host_->state().variables.set(token, value);
  host_->systems().write_back(host_->state(), token);
}

void PanelSession::write_raw(uint32_t token, uint32_t raw) {
  host_->state().variables.set_raw(token, raw);
  host_->systems().write_back(host_->state(), token);
}

void PanelSession::restart() {
  if (scenario_) {
    player_ = std::make_unique<ScenarioPlayer>(*scenario_);
    player_->send = [this](uint32_t id, uint32_t value) { host_->send_key_event(id, value); };
    player_->start(host_->state(), host_->systems());
  } else {
    host_->systems().reset(host_->state());
  }
  view_->update();
}

void PanelSession::step(double dt_s, double real_dt_s) {
  reload_replaced_modules();
  host_->advance(dt_s);
  if (player_) player_->step(host_->state(), host_->systems(), dt_s);
  // A negative real time, the default, means the pilot's time passes as fast as the host's.
  view_->hold(real_dt_s >= 0 ? real_dt_s : dt_s);
  view_->update();
}

void PanelSession::run_until(double t_s, double dt_s) {
  if (!(dt_s > 0)) return;
  // Whole steps, so that a picture at a given moment is the same however it is reached.
  const long steps = std::lround(std::max(0.0, t_s - scenario_time_s()) / dt_s);
  for (long i = 0; i < steps; ++i) step(dt_s);
}

}  // namespace panel
