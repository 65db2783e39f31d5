// The aircraft as a point mass: airspeed from thrust, drag and the climb,
// altitude from the vertical speed that the pilot or the autopilot flies,
// lift-off at rotation speed and touchdown on the ground, and what the air
// data instruments derive from it (angle of attack, load factor).
//
// Airspeed, altitude, heading and position live in the variables and are read
// back on every step: an airspeed or altitude set from outside is where the
// aircraft carries on from, and the vertical speed and load factor it shows
// are those of the altitude as it actually changed.
#pragma once

#include "variables.h"

namespace panel {

class FlightModel {
 public:
  struct Controls {
    double thrust_n = 0;         // both engines together
    double mass_kg = 8000;
    double flaps = 0;            // 0 up to 1 fully extended
    double gear = 1;             // 0 up to 1 down
    double speed_brake = 0;      // 0 closed to 1 open
    double brakes = 0;           // 0 released to 1 full
    double target_vs_fpm = 0;    // the climb or descent flown in the air
    bool climb_wanted = false;   // on the ground: rotate and lift off at rotation speed
    double turn_rate_dps = 0;    // heading change flown in the air, right positive
  };

  void reset(const VariableStore& v);
  // Moves the aircraft on and writes airspeed, indicated altitude, weight on
  // wheels, heading, position and true airspeed.
  void advance(VariableStore& v, const Controls& c, double dt_s);

  bool on_ground() const { return on_ground_; }
  double true_altitude_ft() const { return altitude_ft_; }
  double true_airspeed_mps() const { return tas_mps_; }
  // As the altitude actually changed, outside changes included.
  double vertical_speed_fpm() const { return shown_vs_fpm_; }
  double load_factor() const { return load_factor_; }
  double alpha_deg() const { return alpha_deg_; }
  double bank_deg() const { return bank_deg_; }
  // 0 to 1: how hard the elevator works (rotation, pull-ups, flare).
  double pitch_activity() const { return pitch_activity_; }

  // Indicated stall speed at this mass and flap setting, and the speed the
  // pilot rotates at.
  static double stall_speed_kt(double mass_kg, double flaps);
  static double rotation_speed_kt(double mass_kg, double flaps) { return 1.15 * stall_speed_kt(mass_kg, flaps); }

 private:
  double altitude_ft_ = 0;       // true altitude
  double previous_altitude_ft_ = 0;
  double tas_mps_ = 0;
  double flown_vs_fpm_ = 0;      // what the aircraft flies
  double shown_vs_fpm_ = 0;      // what the altitude did
  double gamma_rad_ = 0;         // flight path angle of the shown vertical speed
  double load_factor_ = 1;
  double alpha_deg_ = 0;
  double bank_deg_ = 0;
  double pitch_activity_ = 0;
  double touchdown_bump_ = 0;    // extra load factor of the last touchdown, decaying
  double clock_s_ = 0;           // drives the light turbulence
  double last_indicated_ft_ = 0; // the indicated altitude written last, to see outside changes
  bool on_ground_ = true;
};

}  // namespace panel
