// The simulated aircraft: a small twin jet with its electrics, fuel, engines,
// hydraulics, gear and flaps, autopilot and radios, behind the systems
// interface. Its state is the variables themselves: every step reads them
// back, so whatever an inspector or a scenario writes is where the aircraft
// carries on from; only what no variable shows (an engine being lit, the
// autopilot's held altitude) is kept here.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "atmosphere.h"
#include "autopilot_settings.h"
#include "electrics.h"
#include "engine.h"
#include "failures.h"
#include "flight_model.h"
#include "keys.h"
#include "radio_tuning.h"
#include "registry.h"
#include "smoothing.h"
#include "systems.h"
#include "tokens.h"

#include "frame/truncate.h"

namespace panel {

namespace {

constexpr double FullTravel = 16384;
constexpr double EmptyMass_kg = 6400;
constexpr double FuelKgPerGallon = 3.04;
constexpr double FuelLbPerGallon = 6.7;
constexpr double FireOutAfterShutoff_s = 5;  // a fire starved of fuel dies down
constexpr double GeneratorMinRpm = 45;
constexpr double EnginePumpMinRpm = 40;
constexpr double DegPerRad = 180 / std::numbers::pi;

// The NDB the ADF can receive, and where it stands (nm east and north of the VOR/DME).
constexpr uint32_t NdbStationFrequency = 0x0344;
constexpr double NdbEast_nm = 9, NdbNorth_nm = 4;

// Full travel in seconds; the nose leg is the quickest of the three.
constexpr double NoseGearTravel_s = 5, LeftGearTravel_s = 7, RightGearTravel_s = 7.6;
constexpr double FlapTravel_s = 12, SpeedBrakeTravel_s = 2.5;

constexpr Engine::Tokens LeftEngineTokens{token::RpmLeft, token::EgtLeft, token::OilPressureLeft,
                                          token::FuelFlowLeft, token::StarterLeft, 0};
constexpr Engine::Tokens RightEngineTokens{token::RpmRight, token::EgtRight, token::OilPressureRight,
                                           token::FuelFlowRight, token::StarterRight, token::NozzleRight};

bool on(const VariableStore& v, uint32_t t) { return v.number(t) >= 0.5; }
void toggle(VariableStore& v, uint32_t t) { v.set(t, on(v, t) ? 0 : 1); }

double wrap180(double deg) {
  deg = std::fmod(deg + 180, 360.0);
  return (deg < 0 ? deg + 360 : deg) - 180;
}

double wrap360(double deg) {
  deg = std::fmod(deg, 360.0);
  return deg < 0 ? deg + 360 : deg;
}

class SimulatedAircraft final : public Systems {
 public:
  void reset(HostState& state) override;
  void key_event(HostState& state, uint32_t event_id, uint32_t value) override;
  void advance(HostState& state, double dt_s) override;

 private:
  bool tune(HostState& state, uint32_t event_id);
  void advance_clock(VariableStore& v, double dt_s);
  void advance_electrics(HostState& state, double dt_s);
  void advance_autopilot(VariableStore& v, double dt_s, FlightModel::Controls& controls);
  void advance_engines_and_fuel(VariableStore& v, double dt_s);
  void advance_hydraulics(VariableStore& v, double dt_s);
  void advance_instruments(HostState& state, double dt_s);
  // The climb or descent that brings the aircraft back to the held altitude:
  // a steady gentle push over (a twentieth of a g) towards it, and a firm
  // hold close to it.
  static constexpr double CaptureAcceleration_ftps2 = 1.6;
  double hold_altitude(double altitude_ft) const {
    const double error = alt_hold_ft_ - altitude_ft;
    const double fpm = std::min({2500.0, std::sqrt(2 * CaptureAcceleration_ftps2 * std::abs(error)) * 60,
                                 10 * std::abs(error)});
    return std::copysign(fpm, error);
  }
  // How far before the selected altitude that push over must begin.
  static double capture_lead_ft(double vs_fpm) {
    const double fps = vs_fpm / 60;
    return 20 + fps * fps / (2 * CaptureAcceleration_ftps2);
  }
  double mass_kg(const VariableStore& v) const;

  FlightModel flight_;
  Engine left_, right_;
  double fire_starved_s_ = 0;
  double alt_hold_ft_ = 0;
  bool alt_mode_seen_ = false;
  double autothrottle_trim_ = 0;
  bool autothrottle_active_ = false;
  double autothrottle_last_ias_ = 0;
  double last_clock_[3] = {-1, -1, -1};  // hour, minute, second as written last
  double clock_s_ = 0;                   // drives control-surface jitter
};

void SimulatedAircraft::reset(HostState& state) {
  VariableStore& v = state.variables;
  v.clear();
  for (const VariableInfo& info : variable_registry()) {
    v.declare(info.token, info.type);
    if (info.type == VarType::Integer) v.set_raw(info.token, uint32_t(info.default_value));
    else v.set(info.token, info.default_value);
  }
  flight_.reset(v);
  left_.reset();
  right_.reset();
  fire_starved_s_ = 0;
  alt_hold_ft_ = v.number(token::Altitude);
  alt_mode_seen_ = false;
  autothrottle_trim_ = 0;
  autothrottle_active_ = false;
  for (double& c : last_clock_) c = -1;
  clock_s_ = 0;
  advance_clock(v, 0);
}

bool SimulatedAircraft::tune(HostState& state, uint32_t event_id) {
  const radio::TuningKey* k = radio::tuning_key(event_id);
  if (k == nullptr) return false;
  VariableStore& v = state.variables;
  const uint32_t now = v.raw(k->token);
  const radio::Band& band = k->token == token::ComFrequency ? radio::ComBand : radio::NavBand;
  uint32_t next = now;
  switch (k->kind) {
    case radio::TuningKey::Whole: next = radio::step_whole(now, band, k->step); break;
    case radio::TuningKey::Fraction: next = radio::step_fraction(now, band, k->step); break;
    case radio::TuningKey::Ndb: next = radio::step_ndb_digit(now, k->step); break;
    case radio::TuningKey::Transponder: next = radio::step_transponder_digit(now, k->step); break;
  }
  v.set_raw(k->token, next);
  return true;
}

void SimulatedAircraft::key_event(HostState& state, uint32_t event_id, uint32_t) {
  if (tune(state, event_id)) return;
  VariableStore& v = state.variables;
  const bool airborne = !flight_.on_ground();
  switch (event_id) {
    case key::GearHandle: toggle(v, token::GearHandle); break;
    case key::LandingLights: toggle(v, token::LandingLightsSwitch); break;
    case key::PitotHeat: toggle(v, token::PitotHeatSwitch); break;

    case key::ApMaster:
      toggle(v, token::ApMaster);
      if (on(v, token::ApMaster)) {
        // Engaging in the air holds the climb or descent being flown.
        if (airborne) {
          const double fpm = std::round(flight_.vertical_speed_fpm() / 100) * 100;
          v.set(token::ApSelectedVerticalSpeed,
                std::clamp(fpm, autopilot::MinVerticalSpeed_fpm, autopilot::MaxVerticalSpeed_fpm));
        }
      } else {
        // The lateral and vertical modes belong to the autopilot; the yaw
        // damper and the autothrottle stay as they are.
        v.set(token::ApHeading, 0);
        v.set(token::ApNav, 0);
        v.set(token::ApAltitude, 0);
      }
      break;
    case key::ApHeading:
      toggle(v, token::ApHeading);
      if (on(v, token::ApHeading)) v.set(token::ApNav, 0);
      break;
    case key::ApNav:
      toggle(v, token::ApNav);
      if (on(v, token::ApNav)) v.set(token::ApHeading, 0);
      break;
    case key::ApAltitude:
      toggle(v, token::ApAltitude);
      // Holding an altitude ends the selected climb, so that letting go of
      // ALT later does not start one unasked.
      if (on(v, token::ApAltitude)) v.set(token::ApSelectedVerticalSpeed, 0);
      break;
    case key::YawDamper: toggle(v, token::YawDamper); break;
    case key::ApSpeedHold: {
      const bool from_mach = on(v, token::ApMachHold);
      toggle(v, token::ApSpeedHold);
      if (on(v, token::ApSpeedHold)) {
        v.set(token::ApMachHold, 0);
        // Changing over from Mach hold keeps the speed being flown; so does
        // engaging with no speed selected (outside the selector's range,
        // such as a simulator's unset 0), rather than chasing zero.
        const double selected = v.number(token::ApSelectedSpeed);
        const bool unset = !(selected >= autopilot::MinSpeed_kt && selected <= autopilot::MaxSpeed_kt);
        if (from_mach || unset)
          v.set(token::ApSelectedSpeed, std::clamp(std::round(v.number(token::Airspeed)), 0.0, autopilot::MaxSpeed_kt));
      }
      break;
    }
    case key::ApMachHold: {
      const bool from_speed = on(v, token::ApSpeedHold);
      toggle(v, token::ApMachHold);
      if (on(v, token::ApMachHold)) {
        v.set(token::ApSpeedHold, 0);
        if (from_speed) {
          const int hundredths = frame::clamp_whole(std::round(v.number(token::Mach) / 204.8),
                                                    autopilot::MinMach_hundredths, autopilot::MaxMach_hundredths);
          v.set(token::ApSelectedMach, autopilot::mach_from_hundredths(hundredths));
        }
      }
      break;
    }
    case key::ApVerticalSpeedUp:
    case key::ApVerticalSpeedDown:
      v.set(token::ApSelectedVerticalSpeed, autopilot::step_vertical_speed(v.number(token::ApSelectedVerticalSpeed),
                                                                            event_id == key::ApVerticalSpeedUp ? 1 : -1));
      break;
    case key::ApHeadingBugDown:
    case key::ApHeadingBugUp:
      v.set(token::ApHeadingBug, autopilot::step_heading_bug(v.number(token::ApHeadingBug),
                                                             event_id == key::ApHeadingBugUp ? 1 : -1));
      break;
    case key::ApAltitudeDown:
    case key::ApAltitudeUp:
      v.set(token::ApSelectedAltitude, autopilot::step_altitude(v.number(token::ApSelectedAltitude),
                                                                event_id == key::ApAltitudeUp ? 1 : -1));
      break;
    case key::ApSpeedUp:
    case key::ApSpeedDown:
      v.set(token::ApSelectedSpeed,
            autopilot::step_speed(v.number(token::ApSelectedSpeed), event_id == key::ApSpeedUp ? 1 : -1));
      break;
    case key::ApMachUp:
    case key::ApMachDown:
      v.set(token::ApSelectedMach,
            autopilot::step_mach(v.number(token::ApSelectedMach), event_id == key::ApMachUp ? 1 : -1));
      break;

    case key::BaroUp:
    case key::BaroDown:
      v.set(token::BaroSetting, autopilot::step_baro(v.number(token::BaroSetting), event_id == key::BaroUp ? 1 : -1));
      break;

    // The crossfeed knob turns through off, from left, from right; each
    // switch selects its own side or, selected already, turns back to off.
    case key::CrossfeedKnob: {
      const int now = frame::clamp_whole(v.number(token::Crossfeed), 0, 2);
      v.set(token::Crossfeed, (now + 1) % 3);
      break;
    }
    case key::FuelSelectLeft: v.set(token::Crossfeed, v.number(token::Crossfeed) == 1 ? 0 : 1); break;
    case key::FuelSelectRight: v.set(token::Crossfeed, v.number(token::Crossfeed) == 2 ? 0 : 2); break;
    case key::FuelShutoffLeftOpen: v.set(token::FuelShutoffLeft, 1); break;
    case key::FuelShutoffLeftClose: v.set(token::FuelShutoffLeft, 0); break;
    case key::FuelShutoffRightOpen: v.set(token::FuelShutoffRight, 1); break;
    case key::FuelShutoffRightClose: v.set(token::FuelShutoffRight, 0); break;

    case key::EngineStartLeft:
    case key::EngineStartRight: {
      const bool left = event_id == key::EngineStartLeft;
      Engine& engine = left ? left_ : right_;
      engine.press_start();
      // The button lights at once where the next step would light it.
      const double rpm = v.number(left ? token::RpmLeft : token::RpmRight);
      if (v.number(token::Voltage) >= PoweredVolts && rpm < Engine::StarterCutoutRpm)
        v.set(left ? token::StarterLeft : token::StarterRight, 1);
      break;
    }
    case key::GeneratorLeft: toggle(v, token::GeneratorLeftSwitch); break;
    case key::GeneratorRight: toggle(v, token::GeneratorRightSwitch); break;
    default: break;
  }
}

void SimulatedAircraft::advance(HostState& state, double dt_s) {
  if (!(dt_s > 0) || !std::isfinite(dt_s)) return;
  VariableStore& v = state.variables;
  clock_s_ += dt_s;
  advance_clock(v, dt_s);
  advance_electrics(state, dt_s);

  FlightModel::Controls controls;
  advance_autopilot(v, dt_s, controls);
  advance_engines_and_fuel(v, dt_s);
  advance_hydraulics(v, dt_s);

  const double sigma = air::at(flight_.true_altitude_ft()).sigma;
  controls.thrust_n = Engine::thrust_n(v.number(token::RpmLeft), left_.running(), sigma) +
                      Engine::thrust_n(v.number(token::RpmRight), right_.running(), sigma);
  controls.mass_kg = mass_kg(v);
  controls.flaps = std::clamp(v.number(token::Flaps) / FullTravel, 0.0, 1.0);
  controls.gear = std::clamp((v.number(token::NoseGear) + v.number(token::LeftGear) + v.number(token::RightGear)) /
                                 (3 * FullTravel), 0.0, 1.0);
  controls.speed_brake = std::clamp(v.number(token::SpeedBrake) / FullTravel, 0.0, 1.0);
  controls.brakes = std::clamp(v.number(token::WheelBrakes), 0.0, 1.0);
  controls.climb_wanted = v.number(token::PilotVerticalSpeed) > 0;
  flight_.advance(v, controls, dt_s);

  advance_instruments(state, dt_s);
}

void SimulatedAircraft::advance_clock(VariableStore& v, double dt_s) {
  double tod = v.number(token::TimeOfDay);
  // A clock token set from outside sets the time of day.
  const double hms[3] = {v.number(token::Hour), v.number(token::Minute), v.number(token::Second)};
  if (last_clock_[0] >= 0 && (hms[0] != last_clock_[0] || hms[1] != last_clock_[1] || hms[2] != last_clock_[2]))
    tod = std::floor(std::clamp(hms[0], 0.0, 23.0)) * 3600 + std::floor(std::clamp(hms[1], 0.0, 59.0)) * 60 +
          std::floor(std::clamp(hms[2], 0.0, 59.0));
  if (!std::isfinite(tod)) tod = 0;
  tod = std::fmod(tod + dt_s, 86400.0);
  if (tod < 0) tod += 86400;
  v.set(token::TimeOfDay, tod);
  const double seconds = std::floor(std::fmod(tod, 60.0));
  const double minutes = std::fmod(tod, 3600.0) / 60;
  const double hours = tod / 3600;
  v.set(token::Hour, hours);
  v.set(token::Minute, minutes);
  v.set(token::Second, seconds);
  last_clock_[0] = hours;
  last_clock_[1] = minutes;
  last_clock_[2] = seconds;
}

void SimulatedAircraft::advance_electrics(HostState& state, double dt_s) {
  VariableStore& v = state.variables;
  const bool left_gen = on(v, token::GeneratorLeftSwitch) && left_.running() && v.number(token::RpmLeft) >= GeneratorMinRpm;
  const bool right_gen =
      on(v, token::GeneratorRightSwitch) && right_.running() && v.number(token::RpmRight) >= GeneratorMinRpm;
  double target = 0;
  if (left_gen || right_gen) target = 28.5;
  else if (on(v, token::BatterySwitch)) target = (left_.starter_engaged() || right_.starter_engaged()) ? 20.5 : 24.2;
  double volts = approach(v.number(token::Voltage), target, dt_s, 0.4);
  if (target == 0 && volts < 0.5) volts = 0;
  v.set(token::Voltage, volts);
}

double SimulatedAircraft::mass_kg(const VariableStore& v) const {
  const double gallons = std::max(0.0, v.number(token::FuelLeft)) + std::max(0.0, v.number(token::FuelRight));
  return EmptyMass_kg + gallons * FuelKgPerGallon;
}

void SimulatedAircraft::advance_autopilot(VariableStore& v, double dt_s, FlightModel::Controls& controls) {
  const bool airborne = !flight_.on_ground();
  const double altitude = v.number(token::Altitude);
  const double ias = v.number(token::Airspeed);

  // ALT, however it was engaged, holds the altitude it found.
  const bool alt_mode = on(v, token::ApAltitude);
  if (alt_mode && !alt_mode_seen_) alt_hold_ft_ = altitude;
  alt_mode_seen_ = alt_mode;

  controls.target_vs_fpm = v.number(token::PilotVerticalSpeed);
  controls.turn_rate_dps = 0;
  if (on(v, token::ApMaster) && airborne) {
    if (alt_mode) {
      controls.target_vs_fpm = hold_altitude(altitude);
    } else {
      const double selected = v.number(token::ApSelectedVerticalSpeed);
      controls.target_vs_fpm = selected;
      // Altitude preselect: climbing or descending towards the selected
      // altitude, ALT takes over early enough to level off smoothly.
      const double to_go = v.number(token::ApSelectedAltitude) - altitude;
      const double lead_ft = capture_lead_ft(flight_.vertical_speed_fpm());
      if (selected != 0 && to_go * selected > 0 && std::abs(to_go) <= lead_ft) {
        v.set(token::ApAltitude, 1);
        v.set(token::ApSelectedVerticalSpeed, 0);
        alt_mode_seen_ = true;
        alt_hold_ft_ = v.number(token::ApSelectedAltitude);
        controls.target_vs_fpm = hold_altitude(altitude);
      }
    }
    double wanted = NAN;
    if (on(v, token::ApHeading)) {
      wanted = v.number(token::ApHeadingBug);
    } else if (on(v, token::ApNav)) {
      wanted = wrap360(std::atan2(-v.number(token::PositionEast), -v.number(token::PositionNorth)) * DegPerRad);
    }
    if (std::isfinite(wanted))
      controls.turn_rate_dps = std::clamp(wrap180(wanted - v.number(token::Heading)) * 0.6, -3.0, 3.0);
  }

  // The autothrottle flies the throttle levers in the air; on the ground the
  // pilot keeps them.
  const bool speed_hold = on(v, token::ApSpeedHold), mach_hold = on(v, token::ApMachHold);
  const double levers = (v.number(token::ThrottleLeft) + v.number(token::ThrottleRight)) / 200;
  if ((speed_hold || mach_hold) && airborne) {
    double target_kt = v.number(token::ApSelectedSpeed);
    if (mach_hold) {
      const air::Air a = air::at(flight_.true_altitude_ft());
      target_kt = v.number(token::ApSelectedMach) * a.speed_of_sound_mps * std::sqrt(a.sigma) * air::KnotsPerMps;
    }
    if (!autothrottle_active_) autothrottle_trim_ = std::clamp(levers, 0.0, 1.0);
    const double error_kt = target_kt - ias;
    // Leading the speed by its trend keeps the autothrottle from hunting.
    const double trend_kt_per_s = autothrottle_active_ ? (ias - autothrottle_last_ias_) / dt_s : 0;
    autothrottle_trim_ = std::clamp(autothrottle_trim_ + error_kt * 0.004 * dt_s, 0.0, 1.0);
    const double command = std::clamp(autothrottle_trim_ + error_kt * 0.04 - trend_kt_per_s * 0.12, 0.0, 1.0) * 100;
    const double lever = slew(levers * 100, command, dt_s, 15);
    v.set(token::ThrottleLeft, lever);
    v.set(token::ThrottleRight, lever);
    autothrottle_active_ = true;
    autothrottle_last_ias_ = ias;
  } else {
    autothrottle_active_ = false;
  }
}

void SimulatedAircraft::advance_engines_and_fuel(VariableStore& v, double dt_s) {
  const bool powered = v.number(token::Voltage) >= PoweredVolts;
  const air::Air a = air::at(flight_.true_altitude_ft());
  // Crossfeed is on only at exactly 1 or 2, the values the fuel panel's
  // marker shows; any other value feeds each engine from its own side.
  const double crossfeed = v.number(token::Crossfeed);
  // Which tank feeds which engine.
  const uint32_t left_tank = crossfeed == 2 ? token::FuelRight : token::FuelLeft;
  const uint32_t right_tank = crossfeed == 1 ? token::FuelLeft : token::FuelRight;

  Engine::Conditions left{on(v, token::FuelShutoffLeft) && v.number(left_tank) > 0, powered,
                          v.number(token::ThrottleLeft) / 100, a.sigma, air::fahrenheit(a)};
  Engine::Conditions right{on(v, token::FuelShutoffRight) && v.number(right_tank) > 0, powered,
                           v.number(token::ThrottleRight) / 100, a.sigma, air::fahrenheit(a)};
  left_.advance(v, LeftEngineTokens, left, dt_s);
  right_.advance(v, RightEngineTokens, right, dt_s);

  auto burn = [&](uint32_t tank, double pph) {
    v.set(tank, std::max(0.0, v.number(tank) - std::max(0.0, pph) / FuelLbPerGallon / 3600 * dt_s));
  };
  burn(left_tank, v.number(token::FuelFlowLeft));
  burn(right_tank, v.number(token::FuelFlowRight));

  // A fire burns on until the engine's fuel has been shut off for a while.
  if (on(v, token::EngineFireLeft)) {
    fire_starved_s_ = on(v, token::FuelShutoffLeft) ? 0 : fire_starved_s_ + dt_s;
    if (fire_starved_s_ >= FireOutAfterShutoff_s) v.set(token::EngineFireLeft, 0);
  } else {
    fire_starved_s_ = 0;
  }
  v.set(token::FireLeft, on(v, token::FireTest) || on(v, token::EngineFireLeft) ? 1 : 0);
}

void SimulatedAircraft::advance_hydraulics(VariableStore& v, double dt_s) {
  const double volts = v.number(token::Voltage);
  const bool powered = volts >= PoweredVolts;
  const bool engine_pump = (left_.running() && v.number(token::RpmLeft) >= EnginePumpMinRpm) ||
                           (right_.running() && v.number(token::RpmRight) >= EnginePumpMinRpm);
  const bool pressure = engine_pump || powered;

  // Weight on the wheels keeps the gear down whatever the handle says.
  const double gear_target = on(v, token::GearHandle) || flight_.on_ground() ? FullTravel : 0;
  const double flap_target = std::clamp(v.number(token::FlapLever), 0.0, FullTravel);
  const double brake_target = std::clamp(v.number(token::SpeedBrakeLever), 0.0, FullTravel);
  struct Mover {
    uint32_t token;
    double target;
    double travel_s;
  };
  const Mover movers[] = {{token::NoseGear, gear_target, NoseGearTravel_s},
                          {token::LeftGear, gear_target, LeftGearTravel_s},
                          {token::RightGear, gear_target, RightGearTravel_s},
                          {token::Flaps, flap_target, FlapTravel_s},
                          {token::SpeedBrake, brake_target, SpeedBrakeTravel_s}};
  bool demand = false;
  for (const Mover& m : movers) {
    const double now = v.number(m.token);
    if (now == m.target) continue;
    demand = true;
    if (pressure) v.set(m.token, slew(now, m.target, dt_s, FullTravel / m.travel_s));
  }
  // The electric pump helps out whenever something moves.
  v.set(token::AuxHydraulicPump, demand && powered ? volts : 0);
}

void SimulatedAircraft::advance_instruments(HostState& state, double dt_s) {
  VariableStore& v = state.variables;
  const bool powered = v.number(token::Voltage) >= PoweredVolts;
  const double altitude = flight_.true_altitude_ft();
  const double field = v.number(token::FieldElevation);
  const air::Air a = air::at(altitude);
  const bool airborne = !flight_.on_ground();

  v.set(token::Mach, flight_.true_airspeed_mps() / a.speed_of_sound_mps * 20480);
  v.set(token::VerticalSpeed, flight_.vertical_speed_fpm() * 1.25);
  v.set(token::AngleOfAttack, std::clamp(32767 - 1300 * flight_.alpha_deg(), 0.0, 32767.0));
  v.set(token::LoadFactor, flight_.load_factor() * 1200);
  v.set(token::RadarHeight, std::max(0.0, altitude - field) / air::FeetPerMetre);
  v.set(token::OutsideAirTemperature, air::celsius(a));

  // Bleed air pressurises the cabin in flight on a gentle schedule; without
  // it the cabin follows the outside.
  const double cabin = v.number(token::CabinAltitude);
  const bool pressurised = airborne && (left_.running() || right_.running());
  if (pressurised) {
    const double schedule = std::min(altitude, 0.2 * altitude + 0.8 * field);
    v.set(token::CabinAltitude, slew(cabin, schedule, dt_s, (schedule > cabin ? 600.0 : 400.0) / 60));
  } else {
    v.set(token::CabinAltitude, approach(cabin, altitude, dt_s, 8));
  }

  const double east = v.number(token::PositionEast), north = v.number(token::PositionNorth);
  const double height_nm = std::max(0.0, altitude - field) / air::FeetPerNm;
  const bool dme = powered && !state.failures.contains(failure::NavDme);
  v.set(token::DmeDistance, dme ? std::sqrt(east * east + north * north + height_nm * height_nm) : 0);

  // The ADF's needle parks at the wing tip without a signal.
  const bool adf = powered && !state.failures.contains(failure::Adf) &&
                   radio::normalise_ndb(v.raw(token::NdbFrequency)) == NdbStationFrequency;
  v.set(token::AdfSignal, adf ? 1 : 0);
  const double bearing = std::atan2(NdbEast_nm - east, NdbNorth_nm - north) * DegPerRad;
  v.set(token::AdfBearing, adf ? wrap360(bearing - v.number(token::Heading)) : 90);

  // How hard the flight controls work, for the hydraulic dials.
  const double t = clock_s_;
  double elevator = 0, aileron = 0, rudder = 0;
  if (airborne) {
    elevator = 0.05 + flight_.pitch_activity() + 0.02 * std::abs(std::sin(1.3 * t));
    aileron = 0.03 + std::abs(flight_.bank_deg()) / 30 * 0.35 + 0.02 * std::abs(std::sin(0.8 * t + 1));
    const double asymmetry = std::abs(v.number(token::RpmLeft) - v.number(token::RpmRight)) / 100;
    rudder = (on(v, token::YawDamper) ? 0.07 + 0.05 * std::abs(std::sin(0.9 * t)) : 0.02) + asymmetry;
  } else {
    elevator = flight_.pitch_activity();
  }
  v.set(token::ElevatorLoad, approach(v.number(token::ElevatorLoad), std::min(elevator, 1.0), dt_s, 0.5));
  v.set(token::AileronLoad, approach(v.number(token::AileronLoad), std::min(aileron, 1.0), dt_s, 0.5));
  v.set(token::RudderLoad, approach(v.number(token::RudderLoad), std::min(rudder, 1.0), dt_s, 0.5));
}

}  // namespace

std::unique_ptr<Systems> make_simulated_aircraft() { return std::make_unique<SimulatedAircraft>(); }

}  // namespace panel
