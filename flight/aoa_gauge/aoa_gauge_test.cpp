// The angle-of-attack dial through its module file: its declaration (the
// 0x100 bitmaps, the face and the needle side by side, no turning limit, the
// tooltip on the outer parent), the needle's angles in and beyond its table,
// the air data failure that zeroes only the needle, and the face's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aoa_gauge_tables.h"
#include "tests/single_needle_dial_testing.h"

namespace {

using namespace flight::single_needle_dial_testing;
using namespace frame;

// Both are fed to the needle as values: an infinity must stop at the end row on its side, and NaN
// must land on the first row's angle instead of spoiling the turn.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(AoaGauge, DeclaresTheDial) {
  // The expected values are written out as literals instead of being taken from the tables header,
  // so a changed row, size or bitmap number there fails here. The absent face failures and the
  // single air data entry for the needle are two separate expectations.
  expect_declared({
      .module = "aoa_gauge",
      .gauge_name = "AOA",
      .default_width_mm = 241,
      .background = {0x100, {68, 68}},
      .face = {0x110, {68, 68}},
      .needle = {0x111, {42, 13}},
      .face_flags = 0x4001,
      .needle_parent = BackgroundEl,
      .position = {33, 33},
      .pivot = {6, 6},
      .token = token::AngleOfAttack,
      .clamps = false,
      .turning_rate = 0,
      .rows = {{0, {17, 14}}, {2000, {19, 15}}, {18000, {39, 11}}, {32767, {14, 49}}},
      .face_failures = std::nullopt,
      .needle_failures = {{failure_key::AirData, FailureAction::Zero}},
      .tooltip = TooltipDecl{.outer_help_id = help_id::AngleOfAttack, .inner = std::nullopt, .inner_help_id = 0},
  });
}

TEST(AoaGauge, ShowsItsTooltipAndTakesNoClicks) {
  // The points are the first and last pixel centres on the diagonal of the 68-pixel square, and
  // one at the needle's position.
  expect_tooltips("aoa_gauge", {{0.5, 0.5, help_id::AngleOfAttack}, {33, 33, help_id::AngleOfAttack}, {67.5, 67.5, help_id::AngleOfAttack}});
}

class AoaGaugeNeedle : public testing::TestWithParam<NeedleCase> {};

TEST_P(AoaGaugeNeedle, ShowsTheValueAsIs) { expect_needle_case("aoa_gauge", token::AngleOfAttack, GetParam()); }

// Angles are degrees clockwise from straight up, taken from the needle's position to a row's point
// and interpolated between rows. Row 18000 points from (33, 33) to (39, 11), 6 right and 22 up,
// which gives 15.26. For 25000 the share is 7000 / 14767 of the 214.64 degrees to the last row,
// which gives 117.00.
INSTANTIATE_TEST_SUITE_P(
    HostUnits, AoaGaugeNeedle,
    testing::Values(NeedleCase{"FirstRow", 0, 0, 319.90}, NeedleCase{"Thousand", 1000, 1000, 321.01},
                    NeedleCase{"Row2000", 2000, 2000, 322.13}, NeedleCase{"TenThousand", 10000, 10000, 348.69},
                    NeedleCase{"Row18000", 18000, 18000, 15.26}, NeedleCase{"Approach", 25000, 25000, 117.00},
                    NeedleCase{"LastRow", 32767, 32767, 229.90},
                    // Outside the table: passed unchanged, shown at the end row on its side.
                    NeedleCase{"BelowTheFirstRow", -500, -500, 319.90},
                    NeedleCase{"AboveTheLastRow", 40000, 40000, 229.90},
                    NeedleCase{"PlusInfinity", Inf, Inf, 229.90}, NeedleCase{"MinusInfinity", -Inf, -Inf, 319.90},
                    NeedleCase{"Huge", 1e300, 1e300, 229.90}, NeedleCase{"HugeNegative", -1e300, -1e300, 319.90},
                    NeedleCase{"NotANumber", NaN, NaN, 319.90}),
    case_name);

// The crowded stretch: 2 degrees from 0 to 2000, then 53 degrees on to 18000.
TEST(AoaGauge, CrowdsTheHighAnglesIntoTheUpperLeft) {
  // One update is enough to read the final angle, because the needle has no turning limit.
  auto angle = [](double value) {
    return panel::test::angle_of(
        panel::run_probe({.module = "aoa_gauge", .actions = {panel::test::set_action(token::AngleOfAttack, value), "update"}}),
        NeedleEl);
  };
  // The remainder folds a difference into -180 to 180, which matters once the needle passes
  // straight up: 15.26 - 322.13 is -306.87 and becomes 53.13.
  EXPECT_NEAR(std::remainder(angle(2000) - angle(0), 360.0), 2.2, 0.1);
  EXPECT_NEAR(std::remainder(angle(18000) - angle(2000), 360.0), 53.1, 0.1);
  // The sweep of 214.64 degrees is more than half a turn, so the fold reports it as -145.36
  // although the needle turns clockwise.
  EXPECT_NEAR(std::remainder(angle(32767) - angle(18000), 360.0), -145.4, 0.1) << "215 degrees clockwise";
}

class AoaGaugeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(AoaGaugeFailure, ActsOnlyOnItsKeys) {
  // The two values stand at 15.26 and 117.00 degrees, both far from the 319.90 of value 0, so a
  // zeroed needle can't be mistaken for either.
  expect_failure_case("aoa_gauge", token::AngleOfAttack, 18000, 25000, GetParam());
}

// Only the air data key is in the needle's failure list; the other three must leave the value
// alone.
INSTANTIATE_TEST_SUITE_P(Keys, AoaGaugeFailure,
                         testing::Values(FailureCase{"AirDataZeroes", failure_key::AirData, Effect::Zero},
                                         FailureCase{"PowerLostIgnored", failure_key::PowerLost, Effect::None},
                                         FailureCase{"StaticBlockedIgnored", failure_key::StaticBlocked, Effect::None},
                                         FailureCase{"AnnunciatorPowerIgnored", failure_key::AnnunciatorPower, Effect::None}),
                         failure_case_name);

TEST(AoaGauge, JumpsToANewValueAtOnce) {
  // The first jump spans the whole table, and the second crosses the row at 18000, where the slope
  // changes.
  expect_turning_rate("aoa_gauge", token::AngleOfAttack, 32767, 0, 0);
  expect_turning_rate("aoa_gauge", token::AngleOfAttack, 2000, 25000, 0);
}

// Ticks every 0.05 units and the numerals 0 to 1.0 where the needle points;
// past 1.0 yellow, then red to the scale's end at the top left; AOA below the centre.
TEST(AoaGauge, FaceMarksWhereTheNeedlePoints) {
  // Positions come from the conversion the painter uses, so half a unit is 32767 - 7383.5 =
  // 25383.5 in host units.
  std::vector<double> ticks, numerals;
  for (int i = 0; i <= 20; ++i) ticks.push_back(aoa_gauge::host_value_of_units(i / 20.0));
  for (int i = 0; i <= 5; ++i) numerals.push_back(aoa_gauge::host_value_of_units(i * 0.2));
  // Short ticks start at radius 27 and long ones at 24.5, so the ring from 27.5 to 29.5 meets both
  // kinds.
  expect_marks_where_the_needle_points("aoa_gauge", aoa_gauge::DialFaceBitmap, ticks, 27.5, 29.5,
                                       [](uint32_t c) { return is_pale(c); });
  expect_marks_where_the_needle_points("aoa_gauge", aoa_gauge::DialFaceBitmap, numerals, 15, 23,
                                       [](uint32_t c) { return is_light(c); }, 1);
  // The green channel keeps the two tests apart: yellow needs more than 0xA0 there, red less than
  // 0x60.
  auto yellow = [](uint32_t c) { return channel(c, 16) > 0xC0 && channel(c, 8) > 0xA0 && channel(c, 0) < 0x60; };
  auto red = [](uint32_t c) { return channel(c, 16) > 0xB0 && channel(c, 8) < 0x60 && channel(c, 0) < 0x60; };
  // The colours change at 1.4 units, which is 32767 - 1.4 * 14767 = 12093.2, so 13000 is still
  // yellow and 10000 already red.
  expect_marks_where_the_needle_points("aoa_gauge", aoa_gauge::DialFaceBitmap, {16000, 14000, 13000}, 27, 29, yellow);
  expect_marks_where_the_needle_points("aoa_gauge", aoa_gauge::DialFaceBitmap, {10000, 6000, 2000, 500}, 27, 29, red);

  const auto module = open_module("aoa_gauge");
  const panel::Bitmap& face = *module->bitmap(aoa_gauge::DialFaceBitmap);
  // Counts light pixels in a block 16 wide and 8 high around the label, which is painted 11 below
  // the centre.
  int label = 0;
  for (int y = 33 + 7; y < 33 + 15; ++y)
    for (int x = 33 - 8; x < 33 + 8; ++x) label += is_light(face.at(x, y));
  EXPECT_GT(label, 6) << "AOA below the centre";
  // The bezel's radius of 32.5 doesn't reach the corners, so they must keep the key colour.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{67, 0}, std::pair{0, 67}, std::pair{67, 67}})
    EXPECT_TRUE(is_key(face.at(x, y))) << x << "," << y;
  EXPECT_TRUE(all_key(*module->bitmap(aoa_gauge::BackgroundBitmap)));
}

TEST(AoaGauge, NeedleIsAGreyHubWithAWhitePointer) {
  const auto module = open_module("aoa_gauge");
  const panel::Bitmap& needle = *module->bitmap(aoa_gauge::NeedleBitmap);
  // Pixel (6, 6) is the needle's pivot, so the hub must be painted there, yet stay darker than the
  // pointer.
  EXPECT_FALSE(is_key(needle.at(6, 6)));
  EXPECT_FALSE(is_light(needle.at(6, 6))) << "grey hub";
  for (int x = 15; x <= 26; x += 2) EXPECT_TRUE(is_light(needle.at(x, 5))) << x;
  EXPECT_TRUE(is_key(needle.at(41, 6)));
}

}  // namespace
