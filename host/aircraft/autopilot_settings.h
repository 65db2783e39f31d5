// The stepping rules of the autopilot's selectors and of the altimeter's
// setting knob. Each step starts from what the window shows (the value
// truncated, as the gauges show it), so a press always changes the shown
// figure by exactly one step; at the ends of the range a step does nothing.
#pragma once

namespace panel::autopilot {

inline constexpr double MinSpeed_kt = 100, MaxSpeed_kt = 399;
inline constexpr int MinMach_hundredths = 40, MaxMach_hundredths = 95;
inline constexpr double MinVerticalSpeed_fpm = -8000, MaxVerticalSpeed_fpm = 6000;
inline constexpr double MaxAltitude_ft = 45000;
inline constexpr double MinBaro_mb = 950, MaxBaro_mb = 1050;

// 1 knot.
double step_speed(double kt, int direction);
// 0.01. The window shows the Mach number times 100 truncated, and most
// hundredths have no exact binary form (0.57 * 100 is 56.999...), so the
// value is kept a hair above its hundredth.
double step_mach(double mach, int direction);
double mach_from_hundredths(int hundredths);
// 100 ft/min, from the next multiple of 100 in the direction of the step.
double step_vertical_speed(double fpm, int direction);
// 1 degree, 1 to 360 round the compass.
double step_heading_bug(double deg, int direction);
// 100 ft, 0 to 45000.
double step_altitude(double ft, int direction);
// 1 millibar, 950 to 1050.
double step_baro(double mb, int direction);

}  // namespace panel::autopilot
