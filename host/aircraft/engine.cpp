/*
 * Steps a jet engine through cranking, light-off, spool-up, running and wind-down. A step first
 * settles the starter and the flame from the rpm found in the variables, then moves the rpm, and
 * from the new rpm works out the targets that exhaust temperature, oil pressure, fuel flow and
 * nozzle lag towards. The object itself keeps just the flame, the starter's state and the hold
 * timer between steps.
 */
#include "engine.h"

#include <algorithm>
#include <cmath>

#include "smoothing.h"

namespace panel {

namespace {

constexpr double PsfPerPsi = 144;

// Exhaust temperature of a lit engine, before the start's extra heat.
double running_egt_f(double rpm) {
  // Both branches meet at 880 at idle: 100 rpm gives 1150, and 40 rpm gives 880 - 16 * 6 = 784.
  if (rpm >= Engine::IdleRpm) return 880 + (rpm - Engine::IdleRpm) / 44 * 270;
  return 880 - (Engine::IdleRpm - rpm) * 6;
}

// Until the compressor delivers enough air, a start burns rich: the
// temperature peaks well above idle before it settles.
double start_heat_f(double rpm) { return 950 * std::clamp((50 - rpm) / 30, 0.0, 1.0); }

double running_fuel_flow_pph(double rpm) {
  if (rpm < Engine::IdleRpm) return 150 + 200 * std::max(rpm, 0.0) / Engine::IdleRpm;
  return 350 + (rpm - Engine::IdleRpm) / 44 * 2100;
}

// The nozzle stands open up to cruise power and closes towards full power.
double nozzle_for(double rpm) {
  if (rpm <= 85) return 0.78;
  // Falls from 0.78 at 85 rpm to 0.12 at 100; the cap on rpm keeps an overspeed from closing it
  // further.
  return 0.78 - (std::min(rpm, 100.0) - 85) / 15 * 0.66;
}

}  // namespace

void Engine::reset() {
  lit_ = false;
  starter_ = false;
  cutout_ = false;
  held_s_ = 0;
}

double Engine::thrust_n(double rpm, bool running, double sigma) {
  if (!running || rpm <= 0) return 0;
  const double spool = std::clamp((rpm - IdleRpm) / (100 - IdleRpm), 0.0, 1.0);
  double fraction = 0.03 + 0.97 * std::pow(spool, 1.7);
  if (rpm < IdleRpm) fraction *= rpm / IdleRpm;
  return MaxThrust_n * std::pow(std::max(sigma, 0.0), 0.8) * fraction;
}

void Engine::advance(VariableStore& v, const Tokens& t, const Conditions& c, double dt_s) {
  double rpm = std::max(0.0, v.number(t.rpm));
  double egt = v.number(t.egt);
  double oil = v.number(t.oil_pressure);
  double flow = v.number(t.fuel_flow);
  const double throttle = std::clamp(c.throttle, 0.0, 1.0);

  // Read before the timer runs down, so a press counts for at least one step even when dt_s is
  // longer than the hold window. The cutout is a latch: without it the starter would engage again
  // if the rpm sagged below 45 with the button still held.
  const bool held = held_s_ > 0;
  held_s_ = std::max(0.0, held_s_ - dt_s);
  if (!held) cutout_ = false;
  if (held && rpm >= StarterCutoutRpm) cutout_ = true;
  starter_ = held && !cutout_ && c.powered;

  if (!lit_ && c.fuel && c.powered && ((starter_ && rpm >= LightOffRpm) || rpm >= SelfSustainingRpm)) lit_ = true;
  if (lit_ && (!c.fuel || (!starter_ && rpm < 15))) lit_ = false;

  const double demanded = IdleRpm + (100 - IdleRpm) * throttle;
  // Between 15 and 40 rpm without the starter the flame stays lit but cannot carry the spool, so
  // the rpm sinks until the test above puts it out.
  if (lit_ && rpm < SelfSustainingRpm && !starter_) {
    rpm = approach(rpm, 0, dt_s, 12);  // a hung start winds down
  } else if (lit_) {
    const double tau = rpm < IdleRpm ? 4.0 : (demanded > rpm ? 2.2 : 2.5);
    rpm = approach(rpm, demanded, dt_s, tau);
  } else if (starter_) {
    rpm = approach(rpm, StarterOnlyRpm, dt_s, 2.5);
  } else {
    rpm = approach(rpm, 0, dt_s, 7);
    if (rpm < 0.3) rpm = 0;
  }

  if (lit_) {
    const double target = running_egt_f(rpm) + start_heat_f(rpm) + (1 - c.sigma) * 60;
    egt = approach(egt, target, dt_s, target > egt ? 1.8 : 3.0);
  } else {
    egt = approach(egt, c.ambient_f, dt_s, 25);
  }

  const double oil_psi = rpm > 0 ? 62 * std::pow(rpm / 100, 0.6) : 0;
  oil = approach(oil, oil_psi * PsfPerPsi, dt_s, 1.2);
  if (rpm == 0 && oil < 1) oil = 0;

  const double flow_target = lit_ ? running_fuel_flow_pph(rpm) * (0.35 + 0.65 * c.sigma) : 0;
  flow = approach(flow, flow_target, dt_s, lit_ ? 0.8 : 0.3);
  if (!lit_ && flow < 1) flow = 0;

  v.set(t.rpm, rpm);
  v.set(t.egt, egt);
  v.set(t.oil_pressure, oil);
  v.set(t.fuel_flow, flow);
  v.set(t.starter, starter_ ? 1 : 0);
  if (t.nozzle != 0) v.set(t.nozzle, approach(v.number(t.nozzle), nozzle_for(rpm), dt_s, 1.5));
}

}  // namespace panel
