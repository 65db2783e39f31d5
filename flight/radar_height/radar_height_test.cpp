// The radar altimeter through its module file: its declaration, the clamp of
// the height to 0 .. 1524 m and the needle's calibrated angles, the power
// failure, the turning rate and the marks of the feet scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/single_needle_dial_testing.h"
#include "radar_height_tables.h"

namespace {

using namespace flight::single_needle_dial_testing;
using namespace frame;

// The clamp must turn plus infinity into 1524 and minus infinity into 0.
constexpr double Inf = std::numeric_limits<double>::infinity();
// NaN compares false with both bounds, so the clamp passes it on unchanged; the needle is then
// expected at the first row, 0 degrees.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The expected numbers are written out instead of read from the tables header, so a change to the
// tables fails here until both agree. The module hands Dial a single failure list, yet it is
// expected on the face and on the needle. Its binding sets no turning rate, so the 6 comes from
// the shared dial code.
TEST(RadarHeight, DeclaresTheDial) {
  expect_declared({
      .module = "radar_height",
      .gauge_name = "RadioAlt",
      .default_width_mm = 73,
      .background = {0x1000, {68, 68}},
      .face = {0x1100, {73, 69}},
      .needle = {0x1101, {38, 13}},
      .face_flags = 0x4003,
      .needle_parent = DialFaceEl,
      .position = {34, 34},
      .pivot = {6, 6},
      .token = token::RadarHeight,
      .clamps = true,
      .turning_rate = 6,
      .rows = {{0, {34, 1}}, {122, {45, 67}}, {305, {1, 40}}, {914, {2, 22}}, {1524, {12, 8}}},
      .face_failures = {{{failure_key::PowerLost, FailureAction::Zero}}},
      .needle_failures = {{failure_key::PowerLost, FailureAction::Zero}},
      .tooltip = TooltipDecl{.outer_help_id = 0, .inner = Box{0, 0, 73, 69}, .inner_help_id = help_id::RadarAltitude},
  });
}

// The tooltip goes by its 73 x 69 box, not by the round face: (0.5, 0.5) lies in a corner where
// the face is key colour.
TEST(RadarHeight, ShowsItsTooltipAndTakesNoClicks) {
  expect_tooltips("radar_height", {{0.5, 0.5, help_id::RadarAltitude}, {34, 34, help_id::RadarAltitude}, {67, 67, help_id::RadarAltitude}});
}

// TEST_P needs a fixture class of its own, since googletest does not let one suite name mix
// different fixtures.
class RadarHeightNeedle : public testing::TestWithParam<NeedleCase> {};

TEST_P(RadarHeightNeedle, ClampsAndPoints) { expect_needle_case("radar_height", token::RadarHeight, GetParam()); }

// Each case gives the height sent, the value after the clamp and the needle's angle in degrees.
// Between rows the angle is linear: 61 m is half of 122, so it stands at half of 161.57, or 80.78.
// Half a metre below the top costs only 0.02 degrees, as the last 610 m span 29.2.
INSTANTIATE_TEST_SUITE_P(
    Metres, RadarHeightNeedle,
    testing::Values(NeedleCase{"OnTheGround", 0, 0, 0}, NeedleCase{"TwoHundredFeet", 61, 61, 80.78},
                    NeedleCase{"FourHundredFeetRow", 122, 122, 161.57},
                    NeedleCase{"ThousandFeetRow", 305, 305, 259.70},  // towards (1,40)
                    NeedleCase{"ThreeThousandFeetRow", 914, 914, 290.56},
                    NeedleCase{"UpperBoundPasses", 1524, 1524, 319.76},
                    NeedleCase{"JustBelowTheUpperBound", 1523.5, 1523.5, 319.74},
                    NeedleCase{"AboveTheUpperBound", 2000, 1524, 319.76},
                    NeedleCase{"BelowTheGround", -3, 0, 0}, NeedleCase{"JustBelowTheGround", -0.5, 0, 0},
                    NeedleCase{"PlusInfinity", Inf, 1524, 319.76}, NeedleCase{"MinusInfinity", -Inf, 0, 0},
                    NeedleCase{"Huge", 1e300, 1524, 319.76}, NeedleCase{"HugeNegative", -1e300, 0, 0},
                    NeedleCase{"NotANumber", NaN, NaN, 0}),
    case_name);

class RadarHeightFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RadarHeightFailure, ActsOnlyOnItsKeys) {
  // Both heights stand well away from 0 degrees, at 161.57 and 290.56, so a zeroed needle cannot
  // be mistaken for an unaffected one.
  expect_failure_case("radar_height", token::RadarHeight, 122, 914, GetParam());
}

// Only PowerLost is in the module's failure table; the other keys must leave the needle alone.
INSTANTIATE_TEST_SUITE_P(Keys, RadarHeightFailure,
                         testing::Values(FailureCase{"PowerLostZeroes", failure_key::PowerLost, Effect::Zero},
                                         FailureCase{"AirDataIgnored", failure_key::AirData, Effect::None},
                                         FailureCase{"StaticBlockedIgnored", failure_key::StaticBlocked, Effect::None},
                                         FailureCase{"AnnunciatorPowerIgnored", failure_key::AnnunciatorPower, Effect::None}),
                         failure_case_name);

TEST(RadarHeight, TurnsSixDegreesPerSecond) {
  // One climb over the whole scale, then a descent that crosses the rows at 305 and 122 m.
  expect_turning_rate("radar_height", token::RadarHeight, 0, 1524, 6);
  expect_turning_rate("radar_height", token::RadarHeight, 914, 61, 6);
}

// Every graduated height in feet has its tick where the needle points for
// that height in metres.
TEST(RadarHeight, FeetScaleMarksWhereTheNeedlePoints) {
  // Heights stay fractional, as in the painter: 400 ft becomes 121.92 m, just short of the row at
  // 122.
  std::vector<double> metres;
  for (double feet : {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 600, 700, 800, 900, 1000, 2000, 3000, 4000, 5000})
    metres.push_back(feet / radar_height::FeetPerMetre);
  // Radii 28.5 to 30.5 lie within the short ticks (28 to 30.5) as well as the long ones (from 26),
  // and outside the numerals, which end at 25.
  expect_marks_where_the_needle_points("radar_height", radar_height::DialFaceBitmap, metres, 28.5, 30.5,
                                       [](uint32_t c) { return is_pale(c); });

  const auto module = open_module("radar_height");
  const panel::Bitmap& face = *module->bitmap(radar_height::DialFaceBitmap);
  // The amber rectangle below the centre.
  const uint32_t amber = face.at(34, 44);
  EXPECT_TRUE(channel(amber, 16) > 0xC0 && channel(amber, 8) > 0x70 && channel(amber, 0) < 0x50) << std::hex << amber;
  // The dark sector the needle never sweeps, darker than the face elsewhere.
  const uint32_t sector = face.at(34 - 8, 34 - 16);
  // Same distance from the centre as the sector sample, but at about 117 degrees, on the plain
  // face between the 200 and 300 ft ticks.
  const uint32_t elsewhere = face.at(34 + 16, 34 + 8);
  EXPECT_LT(channel(sector, 8), channel(elsewhere, 8));
  // The sector is nearly black but must still be painted, or the panel would show through it.
  EXPECT_FALSE(is_key(sector));
  // Beyond the round dial the face shows nothing.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{72, 0}, std::pair{72, 68}, std::pair{0, 68}, std::pair{70, 34}})
    EXPECT_TRUE(is_key(face.at(x, y))) << x << "," << y;
}

// Its black background is the angle-of-attack dial's, pixel for pixel.
TEST(RadarHeight, SharesTheBlackBackground) {
  const auto module = open_module("radar_height");
  const auto aoa = open_module("aoa_gauge");
  const panel::Bitmap& background = *module->bitmap(radar_height::BackgroundBitmap);
  EXPECT_TRUE(all_key(background));
  EXPECT_EQ(background.pixels, aoa->bitmap(0x100)->pixels);
  // Equal pixels alone need not mean equal shape, so the width is compared too.
  EXPECT_EQ(background.width, aoa->bitmap(0x100)->width);
}

TEST(RadarHeight, NeedleIsAGreyHubWithAShortWhitePointer) {
  const auto module = open_module("radar_height");
  const panel::Bitmap& needle = *module->bitmap(radar_height::NeedleBitmap);
  EXPECT_FALSE(is_key(needle.at(6, 6)));
  EXPECT_FALSE(is_light(needle.at(6, 6))) << "grey hub";
  EXPECT_FALSE(is_light(needle.at(16, 5))) << "no white before the pointer";
  // With the pivot at column 6, a length of 30 ends near column 36 and a 14 pixel pointer starts
  // near 22, so these columns lie inside the white part.
  for (int x = 24; x <= 30; ++x) EXPECT_TRUE(is_light(needle.at(x, 5))) << x;
  EXPECT_TRUE(is_key(needle.at(37, 6)));
}

}  // namespace
