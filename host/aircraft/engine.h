// One jet engine: starter, ignition, spool, exhaust temperature, oil
// pressure, fuel flow, nozzle and thrust. Its readings live in the aircraft's
// variables and are read back on every step, so a value set from outside (an
// inspector, a scenario) is where the engine carries on from.
#pragma once

#include <cstdint>

#include "variables.h"

namespace panel {

class Engine {
 public:
  struct Tokens {
    uint32_t rpm, egt, oil_pressure, fuel_flow, starter;
    uint32_t nozzle;  // 0: this engine's nozzle is shown by no gauge
  };
  struct Conditions {
    bool fuel;         // fuel reaches the engine: valve open, feeding tank not empty
    bool powered;      // the DC bus can run the starter and the igniters
    double throttle;   // 0 idle to 1 full power
    double sigma;      // air density over sea-level density
    double ambient_f;  // outside air temperature, degrees Fahrenheit
  };

  // Not lit and no button held; an engine the variables show turning fast
  // enough relights on its next step if it has fuel and power.
  void reset();
  // A start key event: the button counts as held a little longer than the
  // host's repeat gap, so a held button runs the starter without stutter.
  void press_start() { held_s_ = HoldWindow_s; }
  void advance(VariableStore& v, const Tokens& t, const Conditions& c, double dt_s);

  bool running() const { return lit_; }
  bool starter_engaged() const { return starter_; }
  // Thrust in newtons at this rpm and air density.
  static double thrust_n(double rpm, bool running, double sigma);

  static constexpr double HoldWindow_s = 0.6;
  static constexpr double LightOffRpm = 12;       // igniters light the fuel from here, starter turning
  static constexpr double StarterCutoutRpm = 45;  // the starter lets go; the engine accelerates alone
  static constexpr double SelfSustainingRpm = 40;
  static constexpr double IdleRpm = 56;
  static constexpr double StarterOnlyRpm = 24;    // what the starter alone reaches, without fuel
  static constexpr double MaxThrust_n = 13000;

 private:
  bool lit_ = false;
  bool starter_ = false;
  bool cutout_ = false;  // the starter let go during this press; it stays out until the button is released
  double held_s_ = 0;
};

}  // namespace panel
