// The standard atmosphere, enough for airspeeds, Mach numbers, thrust and
// the altimeter: the troposphere's lapse rate up to 36089 ft, constant
// temperature above it.
#pragma once

#include <algorithm>
#include <cmath>

namespace panel::air {

inline constexpr double SeaLevelDensity = 1.225;     // kg/m3
inline constexpr double GasConstant = 287.05;        // J/(kg K)
inline constexpr double Gravity = 9.80665;           // m/s2
inline constexpr double FeetPerMetre = 3.28084;
inline constexpr double KnotsPerMps = 1.943844;
inline constexpr double FeetPerNm = 6076.12;
inline constexpr double FeetPerMillibar = 27.3;      // near the ground

struct Air {
  double temperature_k;
  double pressure_pa;
  double density;   // kg/m3
  double sigma;     // density over sea-level density
  double speed_of_sound_mps;
};

inline Air at(double altitude_ft) {
  constexpr double Tropopause_ft = 36089;
  const double h = std::clamp(altitude_ft, -2000.0, 65000.0);
  double t, p;
  if (h < Tropopause_ft) {
    t = 288.15 - 0.0019812 * h;
    p = 101325.0 * std::pow(t / 288.15, 5.25588);
  } else {
    t = 216.65;
    p = 22632.0 * std::exp(-(h - Tropopause_ft) / FeetPerMetre / 6341.6);
  }
  const double rho = p / (GasConstant * t);
  return {t, p, rho, rho / SeaLevelDensity, std::sqrt(1.4 * GasConstant * t)};
}

inline double celsius(const Air& a) { return a.temperature_k - 273.15; }
inline double fahrenheit(const Air& a) { return celsius(a) * 1.8 + 32; }

// What the altimeter adds to the true altitude when its setting differs from
// the actual sea-level pressure: set too high, it reads too high.
inline double altimeter_error_ft(double setting_mb, double sea_level_mb) {
  return (setting_mb - sea_level_mb) * FeetPerMillibar;
}

}  // namespace panel::air
