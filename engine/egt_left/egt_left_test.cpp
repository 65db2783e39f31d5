// The exhaust temperature dial through its module file: the shared dial
// pattern with one needle on token 567, the angles its scale gives, where
// zero and the values below the scale show, and its one failure key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine_dial_testing.h"

namespace {

using namespace engine_dial::test;
using namespace frame;

const DialExpectation Egt = {
    .module = "egt_left",
    .gauge = "EGTleft",
    .width_mm = 67,
    .background = {67, 70},
    .face = {67, 70},
    .centre = {33, 34},
    .scale = {{500, {66, 34}}, {900, {66, 39}}, {1200, {2, 41}}, {1400, {40, 2}}, {1800, {65, 23}}},
    .zeroed_by = {failure_key::PowerLost},
    .needles = {{token::EgtLeft, false}},
    .help_id = help_id::ExhaustGasTemperature,
};

TEST(EgtLeft, DeclaresTheDial) { expect_declared_dial(Egt); }
TEST(EgtLeft, OnlyGivesATooltip) { expect_tooltip_only(Egt); }
TEST(EgtLeft, TurnsSixDegreesASecond) { expect_turning_rate(Egt, 1000, 1300); }
TEST(EgtLeft, KeepsTheNeedleDefinedUnderHostileValues) { expect_defined_under_hostile_values(Egt); }
TEST(EgtLeft, Bitmaps) { expect_bitmaps(Egt); }

// Zeroed, the needle shows 0, which lies below the first row: it stands at 500.
TEST(EgtLeft, FallsToZeroUnderKey20Only) { expect_failure_keys(Egt, {set_action(token::EgtLeft, 1320)}, {1320}); }

struct AngleCase {
  const char* what;
  double degrees;
  double angle_deg;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.degrees << " degrees"; }

class EgtAngle : public testing::TestWithParam<AngleCase> {};

TEST_P(EgtAngle, PointsWhereTheScaleSays) {
  const AngleCase& c = GetParam();
  const json r = probe(Egt.module, {set_action(token::EgtLeft, c.degrees), "update"});
  EXPECT_DOUBLE_EQ(value_of(r, FirstNeedleEl), c.degrees);
  EXPECT_LT(angle_diff(angle_of(r, FirstNeedleEl), c.angle_deg), 0.01) << angle_of(r, FirstNeedleEl);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EgtAngle,
    testing::Values(AngleCase{"start of scale", 500, 90}, AngleCase{"700", 700, 94.31},
                    AngleCase{"900", 900, 98.62}, AngleCase{"bottom", 1050, 177.95},
                    AngleCase{"1200", 1200, 257.28}, AngleCase{"1300", 1300, 314.81},
                    AngleCase{"top", 1400, 12.34}, AngleCase{"1600", 1600, 41.68},
                    AngleCase{"end of scale", 1800, 71.03},
                    // Below 500 (a cold engine) the needle stands at 500; above 1800 at 1800.
                    AngleCase{"cold engine", 59, 90}, AngleCase{"zero", 0, 90},
                    AngleCase{"beyond the scale", 2000, 71.03}),
    [](const testing::TestParamInfo<AngleCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return "at_" + name;
    });

// Ticks round most of the rim, numerals in hundreds on the right half, the
// green arc of the running range along the lower rim, red limit marks.
TEST(EgtLeft, FaceMarksStandWhereTheNeedlePoints) {
  std::vector<Mark> marks;
  for (int t : {500, 900, 1000, 1100, 1300, 1500, 1600, 1700, 1800}) marks.push_back({Mark::Tick, double(t)});
  for (int t : {500, 1000, 1400, 1600, 1800}) marks.push_back({Mark::Numeral, double(t)});
  for (double t : {910.0, 1010.0, 1090.0, 1150.0}) marks.push_back({Mark::GreenArc, t});
  // 1200 and 1400 are marked red over their ticks.
  for (double t : {720.0, 1200.0, 1400.0}) marks.push_back({Mark::RedMark, t});
  for (double t : {1250.0, 1350.0}) marks.push_back({Mark::Nothing, t});
  expect_face_marks(Egt, marks);
}

// The start burns hot before the temperature settles at idle; take-off
// power brings it up to the top of the green arc.
TEST(EgtLeft, MovesThroughTheDemonstrationFlight) {
  expect_flight_moments(Egt, {
      {"cold and dark", 5, {{0, 0}}},
      {"left engine starting", 24, {{1000, 1400}}},
      {"left engine spooling up", 28, {{950, 1200}}},
      {"right engine starting", 39, {{820, 940}}},
      {"both idling", 62, {{840, 920}}},
      {"take-off power", 100, {{1100, 1200}}},
      {"climb", 130, {{1100, 1200}}},
      {"fuel flow sensing failed", 217, {{950, 1100}}},
      {"shut down", 540, {{0, 0}}},
  });
}

}  // namespace
