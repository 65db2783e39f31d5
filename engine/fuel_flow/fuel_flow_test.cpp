// The fuel flow dial through its module file: the shared dial pattern with
// needles L and R on tokens 638 and 657, the angles its scale gives, and its
// two failure keys.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine_dial_testing.h"

namespace {

using namespace engine_dial::test;
using namespace frame;

const DialExpectation FuelFlow = {
    .module = "fuel_flow",
    .gauge = "DualFuelFlow",
    .width_mm = 68,
    .background = {68, 70},
    .face = {68, 71},
    .centre = {33, 34},
    .scale = {{0, {1, 41}}, {600, {22, 3}}, {1000, {53, 6}}, {3000, {66, 40}}},
    .zeroed_by = {failure_key::PowerLost, failure_key::FuelFlowSensing},
    .needles = {{token::FuelFlowLeft, false}, {token::FuelFlowRight, false}},
    .help_id = help_id::FuelFlow,
};

constexpr int NeedleL = FirstNeedleEl, NeedleR = SecondNeedleEl;

TEST(FuelFlow, DeclaresTheDial) { expect_declared_dial(FuelFlow); }
TEST(FuelFlow, OnlyGivesATooltip) { expect_tooltip_only(FuelFlow); }
TEST(FuelFlow, TurnsSixDegreesASecond) { expect_turning_rate(FuelFlow, 2500, 400); }
TEST(FuelFlow, KeepsBothNeedlesDefinedUnderHostileValues) { expect_defined_under_hostile_values(FuelFlow); }
TEST(FuelFlow, Bitmaps) { expect_bitmaps(FuelFlow); }

// Key 10 zeroes both needles even while key 20 is not active; no other key but 20 does.
TEST(FuelFlow, BothNeedlesFallToZeroUnderKeys20And10Only) {
  expect_failure_keys(FuelFlow, {set_action(token::FuelFlowLeft, 750), set_action(token::FuelFlowRight, 2400)},
                      {750, 2400});
}

// The face is one row taller than the background; that row shows nothing.
TEST(FuelFlow, FaceRowBelowTheBackgroundIsKey) {
  const auto module = open_module(FuelFlow);
  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (int x = 0; x < face.width; ++x) EXPECT_EQ(face.at(x, 70), 0u) << x;
}

struct AngleCase {
  const char* what;
  double pph;
  double angle_deg;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.pph << " lb/h"; }

class FuelFlowAngle : public testing::TestWithParam<AngleCase> {};

// Each needle shows its own variable unchanged.
TEST_P(FuelFlowAngle, EachNeedlePointsWhereTheScaleSays) {
  const AngleCase& c = GetParam();
  for (auto [mine, other, el] : {std::tuple{token::FuelFlowLeft, token::FuelFlowRight, NeedleL},
                                 std::tuple{token::FuelFlowRight, token::FuelFlowLeft, NeedleR}}) {
    const json r = probe(FuelFlow.module, {set_action(mine, c.pph), set_action(other, 1000), "update"});
    EXPECT_DOUBLE_EQ(value_of(r, el), c.pph);
    EXPECT_LT(angle_diff(angle_of(r, el), c.angle_deg), 0.01) << "element " << el << ": " << angle_of(r, el);
    EXPECT_LT(angle_diff(angle_of(r, el == NeedleL ? NeedleR : NeedleL), 35.54), 0.01) << "the other needle at 1000";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FuelFlowAngle,
    testing::Values(AngleCase{"zero_at_the_left", 0, 257.66}, AngleCase{"three_hundred", 300, 299.06},
                    AngleCase{"six_hundred", 600, 340.46}, AngleCase{"eight_hundred_at_the_top", 800, 8.0},
                    AngleCase{"thousand", 1000, 35.54}, AngleCase{"two_thousand", 2000, 67.92},
                    AngleCase{"full_scale", 3000, 100.3},
                    AngleCase{"beyond_the_scale", 3500, 100.3}, AngleCase{"below_zero", -50, 257.66}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.what); });

// Ticks over the top, numerals 0, 2, 4, 6 and 10, 20, 30 (hundreds), no coloured marks.
TEST(FuelFlow, FaceMarksStandWhereTheNeedlePoints) {
  std::vector<Mark> marks;
  for (int pph : {0, 200, 400, 600, 800, 1000, 2000, 3000}) marks.push_back({Mark::Tick, double(pph)});
  for (int pph : {0, 200, 400, 600, 1000, 2000, 3000}) marks.push_back({Mark::Numeral, double(pph)});
  for (double pph : {50.0, 150.0, 1600.0}) marks.push_back({Mark::Nothing, pph});
  expect_face_marks(FuelFlow, marks);
  const auto module = open_module(FuelFlow);
  for (uint32_t c : module->bitmap(0x1100)->pixels) ASSERT_FALSE(is_green(c) || is_red(c)) << "no coloured marks";
}

// Each needle rises with its own engine's start, stands near 350 at idle and
// 2400 at take-off power, and falls to zero while the flight's fuel flow
// sensing failure (key 10) is active.
TEST(FuelFlow, MovesThroughTheDemonstrationFlight) {
  expect_flight_moments(FuelFlow, {
      {"cold and dark", 5, {{0, 0}, {0, 0}}},
      {"left engine starting", 24, {{200, 350}, {0, 0}}},
      {"left engine spooling up", 28, {{280, 400}, {0, 0}}},
      {"right engine starting", 39, {{300, 400}, {200, 350}}},
      {"both idling", 62, {{320, 380}, {320, 380}}},
      {"take-off power", 100, {{2200, 2600}, {2200, 2600}}},
      {"climb", 130, {{2200, 2600}, {2200, 2600}}},
      {"fuel flow sensing failed", 217, {{0, 0}, {0, 0}}},
      {"shut down", 540, {{0, 0}, {0, 0}}},
  });
}

}  // namespace
