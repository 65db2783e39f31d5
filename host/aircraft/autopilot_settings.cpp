#include "autopilot_settings.h"

#include <algorithm>
#include <cmath>

#include "frame/truncate.h"

namespace panel::autopilot {

namespace {

// The whole number the window shows, held to the 32-bit range (the steps
// clamp it further); NaN shows 0.
double shown(double value) { return double(frame::clamp_whole(value, INT32_MIN, INT32_MAX)); }

// A step from a multiple grid: up goes to the next multiple above, down to
// the next below.
double step_on_grid(double value, double grid, int direction) {
  if (!std::isfinite(value)) value = 0;
  const double q = value / grid;
  if (direction > 0) return (std::floor(q + 1e-9) + 1) * grid;
  if (direction < 0) return (std::ceil(q - 1e-9) - 1) * grid;
  return value;
}

}  // namespace

double step_speed(double kt, int direction) {
  return std::clamp(shown(kt) + direction, MinSpeed_kt, MaxSpeed_kt);
}

double mach_from_hundredths(int hundredths) { return hundredths / 100.0 + 1e-9; }

double step_mach(double mach, int direction) {
  const int now = frame::clamp_whole(std::fmin(mach * 100, 99), 0, 99);
  const int next = std::clamp(now + direction, MinMach_hundredths, MaxMach_hundredths);
  return mach_from_hundredths(next);
}

double step_vertical_speed(double fpm, int direction) {
  return std::clamp(step_on_grid(shown(fpm), 100, direction), MinVerticalSpeed_fpm, MaxVerticalSpeed_fpm);
}

double step_heading_bug(double deg, int direction) {
  int h = std::isfinite(deg) ? frame::clamp_whole(std::round(std::fmod(deg, 360.0)), -360, 360) : 360;
  h = ((h % 360) + 360) % 360;
  h += direction;
  h = ((h % 360) + 360) % 360;
  return h == 0 ? 360 : h;
}

double step_altitude(double ft, int direction) {
  return std::clamp(step_on_grid(ft, 100, direction), 0.0, MaxAltitude_ft);
}

double step_baro(double mb, int direction) {
  return std::clamp(shown(mb) + direction, MinBaro_mb, MaxBaro_mb);
}

}  // namespace panel::autopilot
