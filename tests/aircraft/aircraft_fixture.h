// A simulated aircraft in its parked state, moved on in host-sized steps.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "host/aircraft/keys.h"
#include "host/aircraft/systems.h"
#include "host/aircraft/tokens.h"

namespace panel::testing {

using Values = std::initializer_list<std::pair<uint32_t, double>>;

class AircraftTest : public ::testing::Test {
 protected:
  void SetUp() override { aircraft->reset(state); }

  double get(uint32_t token) const { return state.variables.number(token); }
  uint32_t raw(uint32_t token) const { return state.variables.raw(token); }
  void set(Values values) {
    for (auto [token, value] : values) state.variables.set(token, value);
  }
  void press(uint32_t event) { aircraft->key_event(state, event, 0); }

  // Moves on by seconds in host steps, calling `each` after every step.
  void run(double seconds, const std::function<void(double t)>& each = {}) {
    for (double t = Step; t <= seconds + 1e-9; t += Step) {
      aircraft->advance(state, Step);
      if (each) each(t);
    }
  }
  // Holds a repeating button as the host does: the event at once, again after
  // 0.4 s, then every 0.1 s while the button is down.
  void hold(uint32_t event, double seconds, const std::function<void(double t)>& each = {}) {
    double next = 0;
    for (double t = 0; t < seconds; t += Step) {
      if (t + 1e-9 >= next) {
        press(event);
        next = next == 0 ? 0.4 : next + 0.1;
      }
      aircraft->advance(state, Step);
      if (each) each(t + Step);
    }
  }
  // Airborne at an altitude and airspeed, engines running at cruise power.
  void cruise(double altitude_ft, double airspeed_kt) {
    set({{token::FuelShutoffLeft, 1}, {token::FuelShutoffRight, 1}, {token::RpmLeft, 85}, {token::RpmRight, 85},
         {token::ThrottleLeft, 70}, {token::ThrottleRight, 70}, {token::GeneratorLeftSwitch, 1},
         {token::GeneratorRightSwitch, 1}, {token::GearHandle, 0}, {token::NoseGear, 0}, {token::LeftGear, 0},
         {token::RightGear, 0}, {token::Altitude, altitude_ft}, {token::Airspeed, airspeed_kt},
         {token::WheelBrakes, 0}});
    run(Step);
  }

  static constexpr double Step = 1.0 / 18;
  std::unique_ptr<Systems> aircraft = with_panel_behaviour(make_simulated_aircraft());
  HostState state;
};

}  // namespace panel::testing
