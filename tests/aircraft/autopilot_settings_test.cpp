/*
 * Checks the autopilot's selector step functions from two sides. A walk up and down the whole Mach
 * range compares every value with the hundredth the display would truncate it to, and a table of
 * start, direction and expected result covers grid, limits, wrap and NaN.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "frame/truncate.h"
#include "host/aircraft/autopilot_settings.h"

namespace panel::autopilot {
namespace {

// The speed window truncates the Mach number times 100: every hundredth the
// selector reaches must show as itself.
TEST(AutopilotSettings, EverySelectableMachShowsItsOwnHundredth) {
  double mach = mach_from_hundredths(MinMach_hundredths);
  for (int n = MinMach_hundredths; n <= MaxMach_hundredths; ++n) {
    // In doubles 0.57 * 100 is 56.99999999999999, which truncates to 56, so the stored Mach has to
    // sit slightly above its hundredth.
    EXPECT_EQ(frame::wrap_i32(mach * 100.0), n);
    mach = step_mach(mach, +1);
  }
  // The climb ended with one step taken at the maximum; starting here at the maximum also proves
  // that step stayed put.
  for (int n = MaxMach_hundredths; n >= MinMach_hundredths; --n) {
    EXPECT_EQ(frame::wrap_i32(mach * 100.0), n);
    mach = step_mach(mach, -1);
  }
}

TEST(AutopilotSettings, StepsFromWhatTheWindowShows) {
  struct Case {
    double (*step)(double, int);
    double from;
    int dir;
    double to;
  };
  // Each selector first settles the start value in its own way: 250.9 knots counts as 250 and goes
  // down to 249, while a heading of 359.6 counts as 360 and goes up to 1. A start beyond a limit
  // lands on the limit.
  const Case cases[] = {
      {step_speed, 250, +1, 251},       {step_speed, 250.9, -1, 249},   {step_speed, 60, +1, 100},
      {step_vertical_speed, -150, +1, -100}, {step_vertical_speed, -150, -1, -200},
      {step_vertical_speed, 99, -1, 0}, {step_vertical_speed, 9000, -1, 6000},
      {step_heading_bug, 359.6, +1, 1}, {step_heading_bug, 0, -1, 359}, {step_heading_bug, -90, +1, 271},
      {step_altitude, 3050, +1, 3100},  {step_altitude, 3050, -1, 3000},
      {step_baro, 1013.9, -1, 1012},    {step_baro, 900, +1, 950},
      {step_speed, std::nan(""), +1, 100}, {step_vertical_speed, std::nan(""), +1, 100},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.step(c.from, c.dir), c.to) << c.from << " " << c.dir;
}

}  // namespace
}  // namespace panel::autopilot
