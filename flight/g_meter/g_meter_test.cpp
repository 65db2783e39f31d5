// The accelerometer through its module file: its declaration, the clamp of
// the load factor to -4800 .. 7200 and the needle's calibrated angles, the
// power failure, the turning rate and the half face's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/single_needle_dial_testing.h"
#include "g_meter_tables.h"

namespace {

using namespace flight::single_needle_dial_testing;
using namespace frame;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(GMeter, DeclaresTheDial) {
  expect_declared({
      .module = "g_meter",
      .gauge_name = "AirframeG",
      .default_width_mm = 92,
      .background = {0x1000, {92, 92}},
      .face = {0x1100, {92, 92}},
      .needle = {0x1101, {38, 13}},
      .face_flags = 0x4003,
      .needle_parent = DialFaceEl,
      .position = {50, 49},
      .pivot = {6, 6},
      .token = token::LoadFactor,
      .clamps = true,
      .turning_rate = 6,
      .rows = {{0, {5, 59}}, {4800, {81, 10}}, {7200, {90, 63}}},
      .face_failures = {{{failure_key::PowerLost, FailureAction::Zero}}},
      .needle_failures = {{failure_key::PowerLost, FailureAction::Zero}},
      .tooltip = TooltipDecl{.outer_help_id = 0, .inner = Box{0, 0, 92, 92}, .inner_help_id = help_id::Accelerometer},
  });
}

TEST(GMeter, ShowsItsTooltipAndTakesNoClicks) {
  expect_tooltips("g_meter", {{1, 1, help_id::Accelerometer}, {46, 46, help_id::Accelerometer}, {91.5, 91.5, help_id::Accelerometer}});
}

class GMeterNeedle : public testing::TestWithParam<NeedleCase> {};

TEST_P(GMeterNeedle, ClampsAndPoints) { expect_needle_case("g_meter", token::LoadFactor, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    LoadFactor, GMeterNeedle,
    testing::Values(NeedleCase{"Zero", 0, 0, 257.47}, NeedleCase{"OneG", 1200, 1200, 292.72},
                    NeedleCase{"TwoG", 2400, 2400, 327.98}, NeedleCase{"FourGRow", 4800, 4800, 38.48},
                    NeedleCase{"FiveG", 6000, 6000, 73.89}, NeedleCase{"UpperBoundPasses", 7200, 7200, 109.29},
                    NeedleCase{"JustBelowTheUpperBound", 7199.5, 7199.5, 109.28},
                    NeedleCase{"JustAboveTheUpperBound", 7200.5, 7200, 109.29},
                    NeedleCase{"AboveTheUpperBound", 9000, 7200, 109.29},
                    // Negative load factors pass down to -4800 and stand at the first row, 0.
                    NeedleCase{"NegativeWithinBounds", -2000, -2000, 257.47},
                    NeedleCase{"LowerBoundPasses", -4800, -4800, 257.47},
                    NeedleCase{"BelowTheLowerBound", -6000, -4800, 257.47},
                    NeedleCase{"PlusInfinity", Inf, 7200, 109.29}, NeedleCase{"MinusInfinity", -Inf, -4800, 257.47},
                    NeedleCase{"Huge", 1e300, 7200, 109.29}, NeedleCase{"HugeNegative", -1e300, -4800, 257.47},
                    // NaN fails both comparisons and passes; the host shows it at the first row.
                    NeedleCase{"NotANumber", NaN, NaN, 257.47}),
    case_name);

class GMeterFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(GMeterFailure, ActsOnlyOnItsKeys) { expect_failure_case("g_meter", token::LoadFactor, 2400, 6000, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Keys, GMeterFailure,
                         testing::Values(FailureCase{"PowerLostZeroes", failure_key::PowerLost, Effect::Zero},
                                         FailureCase{"AirDataIgnored", failure_key::AirData, Effect::None},
                                         FailureCase{"StaticBlockedIgnored", failure_key::StaticBlocked, Effect::None},
                                         FailureCase{"PitotIcingIgnored", failure_key::PitotIcing, Effect::None},
                                         FailureCase{"AnnunciatorPowerIgnored", failure_key::AnnunciatorPower, Effect::None}),
                         failure_case_name);

TEST(GMeter, TurnsSixDegreesPerSecond) {
  expect_turning_rate("g_meter", token::LoadFactor, 1200, 7200, 6);
  expect_turning_rate("g_meter", token::LoadFactor, 7200, 0, 6);
}

// The half face: ticks on every whole g from 3 to 6 where the needle points,
// the white limit dot at 6 g, and nothing at all left of the middle.
TEST(GMeter, FaceMarksWhereTheNeedlePoints) {
  expect_marks_where_the_needle_points("g_meter", g_meter::DialFaceBitmap, {3600, 4800, 6000, 7200}, 33, 37.5,
                                       [](uint32_t c) { return is_light(c); });
  const auto module = open_module("g_meter");
  const panel::Bitmap& face = *module->bitmap(g_meter::DialFaceBitmap);
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < 46; ++x) ASSERT_TRUE(is_key(face.at(x, y))) << x << "," << y;
  // The limit dot, pure white, on the rim in the direction of 6 g (109 degrees).
  const double a = 109.29 * M_PI / 180.0;
  const uint32_t dot = face.at(int(50 + 35.5 * std::sin(a)), int(49 - 35.5 * std::cos(a)));
  EXPECT_TRUE(channel(dot, 16) > 0xF0 && channel(dot, 8) > 0xF0 && channel(dot, 0) > 0xF0) << std::hex << dot;
  // Below 3 o'clock the face is there but unmarked past the dot.
  EXPECT_FALSE(is_key(face.at(60, 80)));
  EXPECT_TRUE(all_key(*module->bitmap(g_meter::BackgroundBitmap)));
}

TEST(GMeter, NeedleIsAGreyHubWithAKhakiPointer) {
  const auto module = open_module("g_meter");
  const panel::Bitmap& needle = *module->bitmap(g_meter::NeedleBitmap);
  const uint32_t hub = needle.at(6, 6);
  EXPECT_FALSE(is_key(hub));
  EXPECT_EQ(channel(hub, 16), channel(hub, 8)) << "grey";
  EXPECT_EQ(channel(hub, 8), channel(hub, 0)) << "grey";
  // The pointer: the outer 20 pixels in pale khaki.
  for (int x = 19; x <= 27; x += 2) {
    EXPECT_EQ(needle.at(x, 5), 0xA5A584u) << x;
    EXPECT_EQ(needle.at(x, 6), 0xA5A584u) << x;
  }
  EXPECT_FALSE(is_key(needle.at(35, 5))) << "the tip reaches the far end";
  EXPECT_TRUE(is_key(needle.at(37, 0)));
  EXPECT_TRUE(is_key(needle.at(20, 12)));
}

}  // namespace
