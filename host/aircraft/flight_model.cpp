/*
 * Moves a point-mass aircraft on by one time step, on the ground or in the air. A step reads
 * airspeed and indicated altitude from the variables, turns them into true values, applies the
 * forces of the current phase, and then derives the shown vertical speed and load factor from the
 * change in altitude before writing the results back. Because the variables carry the motion from
 * step to step, the reading at the start and the writing at the end must use matching conversions.
 * Call reset before the first advance so that the remembered altitudes agree with the variables.
 */
#include "flight_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "atmosphere.h"
#include "smoothing.h"
#include "tokens.h"

namespace panel {

namespace {

using namespace air;

constexpr double WingArea_m2 = 30;
constexpr double LiftSlope_per_deg = 0.09;
constexpr double ZeroDrag = 0.022;
constexpr double InducedDrag = 0.045;
constexpr double GearDrag = 0.018;
constexpr double FlapDrag = 0.035;
constexpr double SpeedBrakeDrag = 0.03;
constexpr double RollingFriction = 0.02;
constexpr double BrakeFriction = 0.45;
constexpr double DegPerRad = 180 / std::numbers::pi;

double max_lift(double flaps) { return 1.35 + 0.65 * flaps; }
double zero_lift_alpha_deg(double flaps) { return -1 - 4 * flaps; }

double drag_coefficient(double cl, const FlightModel::Controls& c) {
  return ZeroDrag + InducedDrag * cl * cl + GearDrag * c.gear + FlapDrag * c.flaps + SpeedBrakeDrag * c.speed_brake;
}

double wrap_degrees(double deg) {
  // fmod keeps the sign of its input, so -10 stays -10 and needs the added turn to become 350.
  deg = std::fmod(deg, 360.0);
  return deg < 0 ? deg + 360 : deg;
}

// Light, steady turbulence: a few incommensurate sines, the same on every run.
double turbulence(double t) { return std::sin(1.7 * t) * std::sin(0.61 * t + 1) + 0.5 * std::sin(2.9 * t + 2); }

}  // namespace

double FlightModel::stall_speed_kt(double mass_kg, double flaps) {
  // Weight equals lift at the greatest lift coefficient, solved for speed. Sea-level density makes
  // the result an indicated speed, valid at any altitude: 8000 kg without flaps gives about 109
  // kt, with full flaps about 90 kt.
  return std::sqrt(2 * mass_kg * Gravity / (SeaLevelDensity * WingArea_m2 * max_lift(flaps))) * KnotsPerMps;
}

void FlightModel::reset(const VariableStore& v) {
  const double field = v.number(token::FieldElevation);
  const double error = altimeter_error_ft(v.number(token::BaroSetting), v.number(token::SeaLevelPressure));
  // Remembers the variable as it stands, even if the true altitude is raised to the field below,
  // so the first step does not take it for an outside change.
  last_indicated_ft_ = v.number(token::Altitude);
  altitude_ft_ = std::max(field, last_indicated_ft_ - error);
  previous_altitude_ft_ = altitude_ft_;
  on_ground_ = altitude_ft_ <= field + 0.5;
  tas_mps_ = std::max(0.0, v.number(token::Airspeed)) / KnotsPerMps / std::sqrt(at(altitude_ft_).sigma);
  flown_vs_fpm_ = shown_vs_fpm_ = 0;
  gamma_rad_ = 0;
  load_factor_ = 1;
  alpha_deg_ = 0;
  bank_deg_ = 0;
  pitch_activity_ = 0;
  touchdown_bump_ = 0;
  clock_s_ = 0;
}

void FlightModel::advance(VariableStore& v, const Controls& c, double dt_s) {
  // Written as a negation so that NaN is turned away along with zero and negative steps; the rates
  // below divide by dt_s.
  if (!(dt_s > 0)) return;
  clock_s_ += dt_s;
  const double field = v.number(token::FieldElevation);
  const double error = altimeter_error_ft(v.number(token::BaroSetting), v.number(token::SeaLevelPressure));

  // Outside changes: an altitude written by someone else moves the aircraft.
  const double indicated = v.number(token::Altitude);
  // An exact comparison with the value the last step wrote. Turning the altimeter setting leaves
  // that value alone, so it changes the indication at the end of the step but not the true
  // altitude.
  const bool moved_from_outside = indicated != last_indicated_ft_;
  if (moved_from_outside) altitude_ft_ = indicated - error;
  if (altitude_ft_ > field + 0.5) on_ground_ = false;
  if (altitude_ft_ < field) altitude_ft_ = field;

  const Air air = at(altitude_ft_);
  const double ias_kt = std::max(0.0, v.number(token::Airspeed));
  double tas = ias_kt / KnotsPerMps / std::sqrt(air.sigma);
  const double weight = c.mass_kg * Gravity;
  const double q = 0.5 * air.density * tas * tas;
  const double stall_kt = stall_speed_kt(c.mass_kg, c.flaps);

  if (on_ground_) {
    const double rotate_kt = rotation_speed_kt(c.mass_kg, c.flaps);
    // Rolling, the wing sits at its ground attitude; rotating, the nose comes
    // up over the last few knots and the wing takes on most of the weight.
    const bool rotating = c.climb_wanted && ias_kt >= rotate_kt - 8;
    const double cl = rotating ? 0.55 * max_lift(c.flaps) : 0.25;
    const double push = c.thrust_n - q * WingArea_m2 * drag_coefficient(cl, c);
    const double lift = std::min(weight, q * WingArea_m2 * cl);
    const double resist = (RollingFriction + BrakeFriction * std::clamp(c.brakes, 0.0, 1.0)) * (weight - lift);
    // At a standstill friction is a threshold: the aircraft stays put until the push exceeds it,
    // and friction never drives it backwards.
    if (tas > 0.05 || push > resist) tas = std::max(0.0, tas + (push - (tas > 0.05 ? resist : 0)) / c.mass_kg * dt_s);
    else tas = 0;
    flown_vs_fpm_ = 0;
    altitude_ft_ = field;
    alpha_deg_ = approach(alpha_deg_, rotating ? 7.0 : 0.0, dt_s, 1.0);
    bank_deg_ = approach(bank_deg_, 0, dt_s, 0.5);
    pitch_activity_ = approach(pitch_activity_, rotating ? 0.5 : 0.0, dt_s, 0.4);
    if (c.climb_wanted && ias_kt >= rotate_kt) on_ground_ = false;
  } else {
    // The pilot (or the autopilot) gives up climbing rather than stalling.
    double target = c.target_vs_fpm;
    // The climb fades from full at 1.25 times the stall speed to none at 1.05 times: with a stall
    // at 100 kt, 115 kt leaves half of it.
    if (target > 0 && ias_kt < 1.25 * stall_kt) target *= std::clamp((ias_kt - 1.05 * stall_kt) / (0.2 * stall_kt), 0.0, 1.0);
    if (ias_kt < stall_kt) target = std::min(target, -1500.0);
    // With the gear down the pilot flares over the last few dozen feet.
    const double height_ft = altitude_ft_ - field;
    // At 40 ft the descent is held to 300 ft/min, at the ground to 100. Coming after the stall
    // rule, this also limits the 1500 ft/min descent set there.
    if (target < 0 && c.gear > 0.9 && height_ft < 60) target = std::max(target, -(100 + 5 * height_ft));
    const double change = std::clamp((target - flown_vs_fpm_) * (1 - std::exp(-dt_s / 2.0)), -900 * dt_s, 900 * dt_s);
    flown_vs_fpm_ += change;

    const double turn_rad = c.turn_rate_dps / DegPerRad;
    // The bank of a coordinated turn: 100 m/s at 3 degrees per second needs about 28 degrees.
    const double bank_wanted = std::clamp(std::atan(tas * turn_rad / Gravity) * DegPerRad, -30.0, 30.0);
    bank_deg_ = approach(bank_deg_, bank_wanted, dt_s, 1.5);

    const double gamma = std::asin(std::clamp(flown_vs_fpm_ / 60 / FeetPerMetre / std::max(tas, 1.0), -0.6, 0.6));
    // Uses the load factor of the previous step, since this step's is known only after the
    // altitude has moved. The floor on q keeps the division finite at very low speed.
    const double cl = std::clamp(load_factor_ * weight / (std::max(q, 50.0) * WingArea_m2), -1.0, 3.0);
    const double drag = q * WingArea_m2 * drag_coefficient(cl, c);
    tas = std::max(15.0, tas + ((c.thrust_n - drag) / c.mass_kg - Gravity * std::sin(gamma)) * dt_s);
    altitude_ft_ += flown_vs_fpm_ / 60 * dt_s;
    alpha_deg_ = std::clamp(zero_lift_alpha_deg(c.flaps) + cl / LiftSlope_per_deg, -5.0, 30.0);
    pitch_activity_ = approach(pitch_activity_, std::clamp(std::abs(load_factor_ - 1) * 1.2, 0.0, 0.9), dt_s, 0.4);

    if (altitude_ft_ <= field) {
      altitude_ft_ = field;
      on_ground_ = true;
      // Must be taken before the sink rate is cleared: 600 ft/min gives 0.36, and from 1500 ft/min
      // on it stays at 0.9.
      touchdown_bump_ = std::min(0.9, std::abs(flown_vs_fpm_) / 1000 * 0.6);
      flown_vs_fpm_ = 0;
    }
  }

  // What the altitude did since the last step, outside changes included; a
  // jump (somebody placed the aircraft elsewhere) is no climb.
  double observed_fpm = (altitude_ft_ - previous_altitude_ft_) / dt_s * 60;
  previous_altitude_ft_ = altitude_ft_;
  if (std::abs(observed_fpm) > 20000) observed_fpm = flown_vs_fpm_;
  shown_vs_fpm_ = approach(shown_vs_fpm_, observed_fpm, dt_s, 0.6);
  // Keyframed altitude that outruns the model: the next flown climb starts from it.
  if (moved_from_outside && !on_ground_) flown_vs_fpm_ = shown_vs_fpm_;

  const double gamma = std::asin(std::clamp(shown_vs_fpm_ / 60 / FeetPerMetre / std::max(tas, 1.0), -0.6, 0.6));
  const double gamma_rate = (gamma - gamma_rad_) / dt_s;
  gamma_rad_ = gamma;
  double n;
  if (on_ground_) {
    n = 1 + 0.03 * std::min(tas / 60, 1.0) * turbulence(clock_s_ * 3);
  } else {
    // Level flight at 30 degrees of bank gives 1 / cos 30, about 1.15; a flight path that curves
    // upwards adds to it, one that curves downwards takes away.
    n = std::cos(gamma) / std::cos(bank_deg_ / DegPerRad) + tas * gamma_rate / Gravity + 0.02 * turbulence(clock_s_);
  }
  touchdown_bump_ = approach(touchdown_bump_, 0, dt_s, 0.25);
  load_factor_ = approach(load_factor_, n + touchdown_bump_, dt_s, 0.15);
  tas_mps_ = tas;

  const double heading = wrap_degrees(v.number(token::Heading) + (on_ground_ ? 0 : c.turn_rate_dps * dt_s));
  const double track_rad = heading / DegPerRad;
  const double run_nm = tas * dt_s / 1852;
  v.set(token::Heading, heading);
  v.set(token::PositionEast, v.number(token::PositionEast) + run_nm * std::sin(track_rad));
  v.set(token::PositionNorth, v.number(token::PositionNorth) + run_nm * std::cos(track_rad));

  // The density is that of the new altitude, because the next step converts the airspeed back at
  // that altitude. Using the density from the start of the step would change the true airspeed a
  // little with each climb or descent.
  const double after = at(altitude_ft_).sigma;
  v.set(token::Airspeed, tas * std::sqrt(after) * KnotsPerMps);
  v.set(token::TrueAirspeed, tas * KnotsPerMps);
  // Remembered exactly as written, so the next step can tell its own value from someone else's.
  last_indicated_ft_ = altitude_ft_ + error;
  v.set(token::Altitude, last_indicated_ft_);
  v.set(token::OnGround, on_ground_ ? 1 : 0);
}

}  // namespace panel
