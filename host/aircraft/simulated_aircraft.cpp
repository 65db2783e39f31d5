// The simulated aircraft. For now it answers the two light switches.
#include "systems.h"

namespace panel {

namespace {

class SimulatedAircraft final : public Systems {
 public:
  void reset(HostState& state) override {
    state.variables.set(13, 0);
    state.variables.set(14, 0);
  }
  void key_event(HostState& state, uint32_t event_id, uint32_t) override {
    auto toggle = [&](uint32_t token) { state.variables.set(token, state.variables.number(token) != 0 ? 0 : 1); };
    switch (event_id) {
      case 0x10142: toggle(13); break;  // pitot heat switch
      case 0x100D7: toggle(14); break;  // landing lights switch
      default: break;
    }
  }
  void advance(HostState&, double) override {}
};

}  // namespace

void declare_variable_types(VariableStore& variables) {
  // The radio frequencies and the transponder code are binary-coded decimal.
  for (uint32_t token : {16u, 23u, 24u, 27u, 38u}) variables.declare(token, VarType::Integer);
}

std::unique_ptr<Systems> make_simulated_aircraft() { return std::make_unique<SimulatedAircraft>(); }

}  // namespace panel
