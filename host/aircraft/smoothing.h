// First-order lags: how the aircraft's needles of physics follow their causes.
#pragma once

#include <cmath>

namespace panel {

// Moves `value` towards `target` as a first-order lag with time constant
// tau_s; exact for any step length, so a long step never overshoots.
inline double approach(double value, double target, double dt_s, double tau_s) {
  if (!(tau_s > 0)) return target;
  return target + (value - target) * std::exp(-dt_s / tau_s);
}

// Moves `value` towards `target` at no more than rate_per_s.
inline double slew(double value, double target, double dt_s, double rate_per_s) {
  const double step = rate_per_s * dt_s;
  if (target > value) return std::fmin(target, value + step);
  return std::fmax(target, value - step);
}

}  // namespace panel
