// What belongs to the panel rather than to any aircraft: the highlight a
// radio-tuning step selects and its timeout, and the failures raised and
// cleared on the edges of a condition of the variables. It sits over any
// source of variables, so the panel behaves the same whether the simulated
// aircraft or an outside simulator supplies them.
#include <algorithm>

#include "electrics.h"
#include "failures.h"
#include "keys.h"
#include "radio_tuning.h"
#include "systems.h"
#include "tokens.h"

namespace panel {

namespace {

constexpr double SelectionTimeout_s = 10;  // a tuning highlight goes out this long after the last step
constexpr double IcingTime_s = 45;         // an unheated pitot in freezing air blocks after this

class PanelBehaviour final : public Systems {
 public:
  explicit PanelBehaviour(std::unique_ptr<Systems> source) : source_(std::move(source)) {}

  void reset(HostState& state) override {
    source_->reset(state);
    set_powered(state, state.variables.number(token::Voltage) >= PoweredVolts);
    if (iced_) state.failures.erase(failure::PitotIcing);
    iced_ = false;
    ice_s_ = 0;
    if (selection_ != 0 && state.selection == selection_) state.selection = 0;
    selection_ = 0;
    selection_age_s_ = 0;
  }

  void key_event(HostState& state, uint32_t event_id, uint32_t value) override {
    source_->key_event(state, event_id, value);
    if (const uint32_t s = tuning_selection_of(event_id)) {
      state.selection = s;
      selection_ = s;
      selection_age_s_ = 0;
    }
  }

  void advance(HostState& state, double dt_s) override {
    source_->advance(state, dt_s);
    if (!(dt_s > 0)) return;
    set_powered(state, state.variables.number(token::Voltage) >= PoweredVolts);
    advance_icing(state, dt_s);
    if (selection_ != 0) {
      selection_age_s_ += dt_s;
      if (selection_age_s_ >= SelectionTimeout_s) {
        // A selection made since by someone else (a scenario, the inspector) stays.
        if (state.selection == selection_) state.selection = 0;
        selection_ = 0;
      }
    }
  }

  void bind(std::span<const uint32_t> tokens) override { source_->bind(tokens); }
  void write_back(HostState& state, uint32_t token) override { source_->write_back(state, token); }
  std::string origin(uint32_t token) const override { return source_->origin(token); }
  std::vector<std::string> link_status() const override { return source_->link_status(); }
  bool link_lost() const override { return source_->link_lost(); }
  void hold(HostState& state, double dt_s) override { source_->hold(state, dt_s); }
  std::vector<std::string> take_notices() override { return source_->take_notices(); }

 private:
  // The power failure follows the bus on its edges only, so one set by hand
  // stays while the bus is alive.
  void set_powered(HostState& state, bool powered) {
    if (powered == powered_) return;
    powered_ = powered;
    if (powered) state.failures.erase(failure::PowerLost);
    else state.failures.insert(failure::PowerLost);
  }

  void advance_icing(HostState& state, double dt_s) {
    const VariableStore& v = state.variables;
    const bool heated = v.number(token::PitotHeatSwitch) >= 0.5 && v.number(token::Voltage) >= PoweredVolts;
    const bool freezing = v.number(token::OnGround) < 0.5 && v.number(token::OutsideAirTemperature) < 0;
    if (freezing && !heated) ice_s_ = std::min(IcingTime_s, ice_s_ + dt_s);
    else ice_s_ = std::max(0.0, ice_s_ - 4 * dt_s);
    if (!iced_ && ice_s_ >= IcingTime_s) {
      iced_ = true;
      state.failures.insert(failure::PitotIcing);
    } else if (iced_ && ice_s_ == 0) {
      iced_ = false;
      state.failures.erase(failure::PitotIcing);
    }
  }

  std::unique_ptr<Systems> source_;
  bool powered_ = true;  // the bus as last seen
  bool iced_ = false;    // likewise for pitot icing
  double ice_s_ = 0;
  uint32_t selection_ = 0;  // the highlight the last tuning step selected
  double selection_age_s_ = 0;
};

}  // namespace

uint32_t tuning_selection_of(uint32_t event_id) {
  const radio::TuningKey* k = radio::tuning_key(event_id);
  return k != nullptr ? k->selection : frame::selection_id::None;
}

std::unique_ptr<Systems> with_panel_behaviour(std::unique_ptr<Systems> source) {
  return std::make_unique<PanelBehaviour>(std::move(source));
}

}  // namespace panel
