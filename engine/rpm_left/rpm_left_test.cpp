// The rpm dial through its module file: the shared dial pattern with one
// needle on token 624, the angles its scale gives, and its two failure keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "tests/engine_dial_testing.h"
#include "rpm_left_dial.h"

namespace {

using namespace engine_dial::test;
using namespace frame;

const DialExpectation Rpm = {
    .module = "rpm_left",
    .gauge = "RPMLEFT",
    .width_mm = 68,
    .background = {68, 68},
    .face = {68, 68},
    .centre = {34, 34},
    .scale = {{0, {34, 2}}, {79, {1, 34}}, {100, {2, 25}}},
    .zeroed_by = {failure_key::PowerLost, failure_key::FuelQuantitySensing},
    .needles = {{token::RpmLeft, false}},
    .help_id = help_id::EngineRpm,
};

TEST(RpmLeft, DeclaresTheDial) { expect_declared_dial(Rpm); }
TEST(RpmLeft, OnlyGivesATooltip) { expect_tooltip_only(Rpm); }
TEST(RpmLeft, TurnsSixDegreesASecond) { expect_turning_rate(Rpm, 20, 70); }
TEST(RpmLeft, KeepsTheNeedleDefinedUnderHostileValues) { expect_defined_under_hostile_values(Rpm); }
TEST(RpmLeft, Bitmaps) { expect_bitmaps(Rpm); }

// Key 2 zeroes the rpm even while key 20 is not active; no other key but 20 does.
TEST(RpmLeft, FallsToZeroUnderKeys20And2Only) {
  expect_failure_keys(Rpm, {set_action(token::RpmLeft, 87.5)}, {87.5});
}

struct AngleCase {
  const char* what;
  double rpm;
  double angle_deg;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.rpm << " percent"; }

class RpmAngle : public testing::TestWithParam<AngleCase> {};

// The needle shows the variable as it is.
TEST_P(RpmAngle, PointsWhereTheScaleSays) {
  const AngleCase& c = GetParam();
  const json r = probe(Rpm.module, {set_action(token::RpmLeft, c.rpm), "update"});
  EXPECT_DOUBLE_EQ(value_of(r, FirstNeedleEl), c.rpm);
  EXPECT_LT(angle_diff(angle_of(r, FirstNeedleEl), c.angle_deg), 0.01) << angle_of(r, FirstNeedleEl);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RpmAngle,
    testing::Values(AngleCase{"top", 0, 0}, AngleCase{"right", 26.333333333333, 90},
                    AngleCase{"bottom", 50, 170.89}, AngleCase{"idle", 56, 191.39},
                    AngleCase{"left", 79, 270}, AngleCase{"fine scale", 90, 278.23},
                    AngleCase{"full", 100, 285.71},
                    // Beyond the rows the needle stands at the end row.
                    AngleCase{"overspeed", 105, 285.71}, AngleCase{"below zero", -3, 0}),
    [](const testing::TestParamInfo<AngleCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Ticks and numerals stand where the needle points for their values; the
// green arc covers idle to cruise on the lower left.
TEST(RpmLeft, FaceMarksStandWhereTheNeedlePoints) {
  std::vector<Mark> marks;
  for (int pct = 0; pct <= 70; pct += 10) marks.push_back({Mark::Tick, double(pct)});
  for (int pct = 10; pct <= 70; pct += 10) marks.push_back({Mark::Numeral, double(pct)});
  for (double pct : {90.0, 100.0}) marks.push_back({Mark::Tick, pct});
  for (double pct : {57.0, 62.0, 68.0, 73.0}) marks.push_back({Mark::GreenArc, pct});
  for (double pct : {2.5, 23.0, 47.0}) marks.push_back({Mark::Nothing, pct});
  expect_face_marks(Rpm, marks);
}

// The small scale at the upper left reads as a dial, not as lettering: a
// light ring all the way round, ten graduations evenly round it from the top
// with dark face between them, a dark face inside; and nothing else of the
// face stands between the rim numerals and the hub along 79 to 100.
TEST(RpmLeft, TheSmallScaleAtTheUpperLeftIsARingOfTenGraduations) {
  const auto module = open_module(Rpm);
  const panel::Bitmap& face = *module->bitmap(0x1100);
  const double cx = rpm_left::SmallScaleCentre.x, cy = rpm_left::SmallScaleCentre.y, r = rpm_left::SmallScaleRadius;
  auto light = [&](double x, double y) {
    const uint32_t c = face.at(int(std::floor(x)), int(std::floor(y)));
    return std::max({red(c), green(c), blue(c)});
  };
  // The brightest pixel along a radius of the small scale, from r0 to r1.
  auto brightest = [&](double deg, double r0, double r1) {
    const double a = deg * M_PI / 180.0;
    int best = 0;
    for (double d = r0; d <= r1 + 1e-9; d += 0.1) best = std::max(best, light(cx + d * std::sin(a), cy - d * std::cos(a)));
    return best;
  };
  for (int deg = 0; deg < 360; deg += 5) EXPECT_GT(brightest(deg, r - 0.6, r + 0.6), 0x78) << "ring at " << deg;
  const int n = rpm_left::SmallScaleGraduations;
  for (int i = 0; i < n; ++i) {
    const double at = i * 360.0 / n, between = at + 180.0 / n;
    SCOPED_TRACE(at);
    EXPECT_GT(brightest(at, r - 1.8, r - 1.2), 0x90) << "a graduation";
    EXPECT_LT(brightest(between, r - 1.8, r - 1.2), 0x60) << "dark between graduations";
    EXPECT_LT(brightest(between, 1.6, r - 1.8), 0x40) << "dark inside";
  }
  // Along 79 to 100, between the hub and the rim's ticks, only the dark face.
  const panel::Calibration cal = calibration_of(*module);
  for (double pct = 79; pct <= 100; pct += 1)
    for (double d = 9; d <= 26; d += 0.25) {
      const double a = cal.angle_for(pct) * M_PI / 180.0;
      EXPECT_LT(light(34 + d * std::sin(a), 34 - d * std::cos(a)), 0x40) << pct << " percent, " << d << " px out";
    }
}

// Cold and dark the dial stands at zero (the panel has no power); the left
// engine starts, spools up to idle, the right follows, both go to take-off
// power, and the flight ends shut down with the battery off.
TEST(RpmLeft, MovesThroughTheDemonstrationFlight) {
  expect_flight_moments(Rpm, {
      {"cold and dark", 5, {{0, 0}}},
      {"left engine starting", 24, {{20, 50}}},
      {"left engine spooling up", 28, {{40, 56}}},
      {"right engine starting", 39, {{54, 57}}},
      {"both idling", 62, {{54, 58}}},
      {"take-off power", 100, {{95, 100}}},
      {"climb", 130, {{95, 100}}},
      {"fuel flow sensing failed", 217, {{60, 100}}},
      {"shut down", 540, {{0, 0}}},
  });
}

}  // namespace
