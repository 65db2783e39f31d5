// The vertical speed indicator through its module file: its declaration, the
// clamp to -7001 .. 7001 and the needle's calibrated angles on both arcs, the
// failures that zero and freeze it, the turning rate and the face's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "climb_rate_tables.h"
#include "tests/single_needle_dial_testing.h"

namespace {

using namespace flight::single_needle_dial_testing;
using namespace frame;

constexpr double Inf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so the case that expects it cannot be checked by plain
// equality.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(ClimbRate, DeclaresTheDial) {
  // Both the face and the needle are expected to declare these same three entries: two keys zero
  // the reading and one freezes it.
  const std::vector<FailureEntry> failures = {{failure_key::PowerLost, FailureAction::Zero},
                                              {failure_key::AirData, FailureAction::Zero},
                                              {failure_key::StaticBlocked, FailureAction::Freeze}};
  // The expected figures are written out here instead of being taken from climb_rate_tables.h, so
  // a change to a bitmap id, a size or a calibration row there has to be made here too. The face
  // flags 0x4003 are Luminous, Erase and Transparent together.
  expect_declared({
      .module = "climb_rate",
      .gauge_name = "VSI",
      .default_width_mm = 98,
      .background = {0x1000, {98, 98}},
      .face = {0x1100, {98, 98}},
      .needle = {0x1101, {67, 11}},
      .face_flags = 0x4003,
      .needle_parent = DialFaceEl,
      .position = {48, 47},
      .pivot = {24, 5},
      .token = token::VerticalSpeed,
      .clamps = true,
      .turning_rate = 6,
      .rows = {{-7000, {97, 48}}, {-6700, {90, 72}}, {-5000, {80, 86}}, {-2500, {45, 97}},
               {-1200, {17, 85}}, {0, {1, 47}},      {1200, {18, 10}},  {2500, {46, 1}},
               {5000, {81, 12}},  {6700, {90, 25}},  {7000, {97, 46}}},
      .face_failures = failures,
      .needle_failures = failures,
      .tooltip = TooltipDecl{.outer_help_id = 0, .inner = Box{0, 0, 98, 98}, .inner_help_id = help_id::VerticalSpeed},
  });
}

TEST(ClimbRate, ShowsItsTooltipAndTakesNoClicks) {
  // The three points are the needle's position and two opposite corners, half a pixel inside the
  // 98 by 98 area, so an area that is too small or shifted is noticed.
  expect_tooltips("climb_rate", {{0.5, 0.5, help_id::VerticalSpeed}, {48, 47, help_id::VerticalSpeed}, {97.5, 97.5, help_id::VerticalSpeed}});
}

class ClimbRateNeedle : public testing::TestWithParam<NeedleCase> {};

TEST_P(ClimbRateNeedle, ClampsAndPoints) { expect_needle_case("climb_rate", token::VerticalSpeed, GetParam()); }

// Each case gives a name, the value set, the value expected after the clamp and the angle in
// degrees clockwise from straight up. The angle comes from a row's direction as seen from the
// needle position (48, 47): 1200 points towards (18, 10), 30 left and 37 up, which is 320.96.
// Between rows it is interpolated, so 600 lies midway between 270 and 320.96, at 295.48. The clamp
// ends one unit beyond the last rows, hence separate cases for 7000.5 and 7001. NaN is expected to
// come through the clamp as NaN, with the needle at 270, as for 0.
INSTANTIATE_TEST_SUITE_P(
    VerticalSpeed, ClimbRateNeedle,
    testing::Values(NeedleCase{"Level", 0, 0, 270}, NeedleCase{"ClimbHalfway", 600, 600, 295.48},
                    NeedleCase{"ClimbAtTheOne", 1200, 1200, 320.96}, NeedleCase{"ClimbAtTheTwo", 2500, 2500, 357.51},
                    NeedleCase{"ClimbAtTheFour", 5000, 5000, 43.32}, NeedleCase{"ClimbRow6700", 6700, 6700, 62.35},
                    NeedleCase{"ClimbAtTheSix", 7000, 7000, 88.83},
                    // Past the last row but under the bound: passed unchanged, shown at the end row.
                    NeedleCase{"ClimbPastTheLastRow", 7000.5, 7000.5, 88.83},
                    NeedleCase{"UpperBoundPasses", 7001, 7001, 88.83},
                    NeedleCase{"AboveTheUpperBound", 9000, 7001, 88.83},
                    NeedleCase{"DescentHalfway", -600, -600, 244.60},
                    NeedleCase{"DescentAtTheOne", -1200, -1200, 219.21},
                    NeedleCase{"DescentAtTheTwo", -2500, -2500, 183.43},
                    NeedleCase{"DescentAtTheFour", -5000, -5000, 140.63},
                    NeedleCase{"DescentRow6700", -6700, -6700, 120.76},
                    NeedleCase{"DescentAtTheSix", -7000, -7000, 91.17},
                    NeedleCase{"DescentPastTheFirstRow", -7000.5, -7000.5, 91.17},
                    NeedleCase{"LowerBoundPasses", -7001, -7001, 91.17},
                    NeedleCase{"BelowTheLowerBound", -9000, -7001, 91.17},
                    NeedleCase{"PlusInfinity", Inf, 7001, 88.83}, NeedleCase{"MinusInfinity", -Inf, -7001, 91.17},
                    NeedleCase{"Huge", 1e300, 7001, 88.83}, NeedleCase{"HugeNegative", -1e300, -7001, 91.17},
                    NeedleCase{"NotANumber", NaN, NaN, 270}),
    case_name);

class ClimbRateFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ClimbRateFailure, ActsOnlyOnItsKeys) {
  // The two values differ from each other and from 0, so a zeroed, a frozen and an unaffected
  // needle can be told apart.
  expect_failure_case("climb_rate", token::VerticalSpeed, 2500, -2500, GetParam());
}

// The first three keys are those the gauge declares. The last two are not in its list and must
// leave the needle alone.
INSTANTIATE_TEST_SUITE_P(Keys, ClimbRateFailure,
                         testing::Values(FailureCase{"PowerLostZeroes", failure_key::PowerLost, Effect::Zero},
                                         FailureCase{"AirDataZeroes", failure_key::AirData, Effect::Zero},
                                         FailureCase{"StaticBlockedFreezes", failure_key::StaticBlocked, Effect::Freeze},
                                         FailureCase{"PitotIcingIgnored", failure_key::PitotIcing, Effect::None},
                                         FailureCase{"AnnunciatorPowerIgnored", failure_key::AnnunciatorPower, Effect::None}),
                         failure_case_name);

// Zero beats freeze while both are active.
TEST(ClimbRate, ZeroBeatsFreeze) {
  panel::ProbeSession session({.module = "climb_rate"});
  // The order matters: the first update takes up 2500, so that a freeze has something other than 0
  // to hold, and both failures are raised before the second update, which meets them together. If
  // the freeze won, the value would still be 2500.
  for (const std::string& a : {panel::test::set_action(token::VerticalSpeed, 2500), std::string("update"),
                               "fail:" + std::to_string(failure_key::StaticBlocked),
                               "fail:" + std::to_string(failure_key::AirData), std::string("update")})
    session.run(a);
  EXPECT_EQ(panel::test::value_of(session.json(), NeedleEl), 0);
}

// Along the scale through 0 (never across the ends at 3 o'clock), at most six
// degrees per second.
TEST(ClimbRate, TurnsSixDegreesPerSecond) {
  expect_turning_rate("climb_rate", token::VerticalSpeed, 0, 5000, 6);
  expect_turning_rate("climb_rate", token::VerticalSpeed, -2500, 1200, 6);
  // This pair tells the two ways round apart. From 320.96 back through 0 to 140.63 is 180.33
  // degrees, while the way across the ends is 179.67, so a needle that took the shorter arc would
  // go wrong here.
  expect_turning_rate("climb_rate", token::VerticalSpeed, 1200, -5000, 6);
  // From one end to the other: the long way round, not across the 2 degrees between them.
  expect_turning_rate("climb_rate", token::VerticalSpeed, 7000, -7000, 6);
}

// The ticks, dense near 0, and the numerals stand where the needle points on
// both arcs; the climb label lies above the centre.
TEST(ClimbRate, FaceMarksWhereTheNeedlePoints) {
  // 0 is entered by itself because the loop adds every other value with both signs and would list
  // it twice.
  std::vector<double> ticks = {0};
  // Some of these have no calibration row, such as 1850, 3750 and 6000, so their ticks also depend
  // on the interpolation between rows.
  for (double v : {120, 240, 360, 480, 600, 720, 840, 960, 1080, 1200, 1850, 2500, 3750, 5000, 6000, 7000}) {
    ticks.push_back(v);
    ticks.push_back(-v);
  }
  expect_marks_where_the_needle_points("climb_rate", climb_rate::DialFaceBitmap, ticks, 41, 43.5,
                                       [](uint32_t c) { return is_pale(c); });
  // -7000 is not listed: its direction, 91.17, is only 2.34 degrees from the 88.83 of 7000, so a
  // numeral there would fall on the same spot.
  expect_marks_where_the_needle_points("climb_rate", climb_rate::DialFaceBitmap,
                                       {0, 1200, 2500, 5000, 7000, -1200, -2500, -5000}, 27, 34,
                                       [](uint32_t c) { return is_light(c); });

  const auto module = open_module("climb_rate");
  const panel::Bitmap& face = *module->bitmap(climb_rate::DialFaceBitmap);
  int label = 0;
  // Rows count downwards, so this box, rows 25 to 37 and columns 49 to 67, lies above and to the
  // right of the needle position.
  for (int y = 47 - 22; y < 47 - 9; ++y)
    for (int x = 48 + 1; x < 48 + 20; ++x) label += is_light(face.at(x, y));
  EXPECT_GT(label, 10) << "a climb label above the centre";
  int below = 0;
  // Rows 56 to 68, on both sides of the centre column. A single light pixel here fails the test.
  for (int y = 47 + 9; y < 47 + 22; ++y)
    for (int x = 48 - 12; x < 48 + 12; ++x) below += is_light(face.at(x, y));
  EXPECT_EQ(below, 0) << "no label under the centre";
  EXPECT_TRUE(all_key(*module->bitmap(climb_rate::BackgroundBitmap)));
}

TEST(ClimbRate, NeedleHasADarkTailAndALongWhitePointer) {
  const auto module = open_module("climb_rate");
  const panel::Bitmap& needle = *module->bitmap(climb_rate::NeedleBitmap);
  // Row 5 is the pivot's row. The dark part runs from column 0 past the pivot at column 24 to
  // column 27, and every third column is sampled.
  for (int x = 0; x < 28; x += 3) {
    SCOPED_TRACE(x);
    // Key colour is itself dark, so the brightness check alone would also pass where the tail is
    // missing.
    EXPECT_FALSE(is_key(needle.at(x, 5)));
    EXPECT_LT(channel(needle.at(x, 5), 8), 0x60) << "dark grey";
  }
  // Column 28, where dark meets white, is not sampled. The samples run from 29 to 53.
  for (int x = 29; x < 56; x += 3) EXPECT_TRUE(is_light(needle.at(x, 5))) << x;
  // Rows 0 and 10 are the bitmap's first and last, so the pointer must not fill its full height.
  EXPECT_TRUE(is_key(needle.at(50, 0)));
  EXPECT_TRUE(is_key(needle.at(50, 10)));
}

}  // namespace
