#include "panel_session.h"

#include <cmath>

namespace panel {

PanelSession::PanelSession(const PanelSessionOptions& options) {
  const std::string dir = options.module_dir.empty() ? default_module_dir() : options.module_dir;
  PanelDesign design =
      options.layout_path.empty() ? default_panel_design(dir) : design_from_layout(load_layout(options.layout_path));
  if (!options.scenario_path.empty()) scenario_ = load_scenario(options.scenario_path);
  host_ = std::make_unique<Host>(make_simulated_aircraft());
  host_->on_warning = options.on_warning;
  view_ = std::make_unique<PanelView>(*host_, design, dir, options.contained);
  view_->set_scale(options.scale);
  view_->set_lighting(options.lighting);
  restart();
}

PanelSession::~PanelSession() = default;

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
  host_->advance(dt_s);
  if (player_) player_->step(host_->state(), host_->systems(), dt_s);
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
