// The cabin altitude dial through its module file: its declaration (no mouse
// areas), the needle's angles for values in and beyond its table, the power
// failure, the turning rate, and the face that covers the needle painted on
// the background.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cabin_altitude_tables.h"
#include "tests/single_needle_dial_testing.h"

namespace {

using namespace flight::single_needle_dial_testing;
using namespace frame;

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CabinAltitude, DeclaresTheDial) {
  expect_declared({
      .module = "cabin_altitude",
      .gauge_name = "CabinPressureAltitude",
      .default_width_mm = 57,
      .background = {0x1000, {57, 53}},
      .face = {0x1100, {57, 53}},
      .needle = {0x1101, {43, 11}},
      .face_flags = 0x4003,
      .needle_parent = DialFaceEl,
      .position = {27, 25},
      .pivot = {16, 5},
      .token = token::CabinAltitude,
      .clamps = false,
      .turning_rate = 6,
      .rows = {{0, {32, 52}}, {8000, {3, 43}}, {16000, {1, 13}}, {50000, {56, 35}}},
      .face_failures = {{{failure_key::PowerLost, FailureAction::Zero}}},
      .needle_failures = {{failure_key::PowerLost, FailureAction::Zero}},
      .tooltip = std::nullopt,
  });
}

TEST(CabinAltitude, HasNoMouseAreas) {
  panel::ProbeSession session({.module = "cabin_altitude"});
  session.run("update");
  EXPECT_TRUE(session.gauge().mouse().empty());
  EXPECT_EQ(session.gauge().mouse().help_id_at(27, 25), 0u);
  session.run("click:27,25");
  EXPECT_TRUE(session.json().at("key_events").empty());
}

class CabinAltitudeNeedle : public testing::TestWithParam<NeedleCase> {};

TEST_P(CabinAltitudeNeedle, ShowsTheValueAsIs) { expect_needle_case("cabin_altitude", token::CabinAltitude, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Feet, CabinAltitudeNeedle,
    testing::Values(NeedleCase{"SeaLevel", 0, 0, 169.51}, NeedleCase{"FourThousand", 4000, 4000, 201.32},
                    NeedleCase{"EightThousandRow", 8000, 8000, 233.13},
                    NeedleCase{"SixteenThousandRow", 16000, 16000, 294.78},
                    NeedleCase{"ThirtyThreeThousand", 33000, 33000, 21.90},
                    NeedleCase{"FiftyThousandRow", 50000, 50000, 109.03},
                    // Outside the table: passed unchanged, shown at the end row on its side.
                    NeedleCase{"BelowSeaLevel", -1000, -1000, 169.51},
                    NeedleCase{"AboveTheScale", 60000, 60000, 109.03},
                    NeedleCase{"PlusInfinity", Inf, Inf, 109.03}, NeedleCase{"MinusInfinity", -Inf, -Inf, 169.51},
                    NeedleCase{"Huge", 1e300, 1e300, 109.03}, NeedleCase{"HugeNegative", -1e300, -1e300, 169.51},
                    NeedleCase{"NotANumber", NaN, NaN, 169.51}),
    case_name);

class CabinAltitudeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CabinAltitudeFailure, ActsOnlyOnItsKeys) {
  expect_failure_case("cabin_altitude", token::CabinAltitude, 8000, 33000, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Keys, CabinAltitudeFailure,
                         testing::Values(FailureCase{"PowerLostZeroes", failure_key::PowerLost, Effect::Zero},
                                         FailureCase{"AirDataIgnored", failure_key::AirData, Effect::None},
                                         FailureCase{"StaticBlockedIgnored", failure_key::StaticBlocked, Effect::None},
                                         FailureCase{"AnnunciatorPowerIgnored", failure_key::AnnunciatorPower, Effect::None}),
                         failure_case_name);

TEST(CabinAltitude, TurnsSixDegreesPerSecond) {
  expect_turning_rate("cabin_altitude", token::CabinAltitude, 0, 50000, 6);
  expect_turning_rate("cabin_altitude", token::CabinAltitude, 33000, 4000, 6);
}

// The same dial on the background and on the face, ticked where the needle
// points.
TEST(CabinAltitude, DialMarksWhereTheNeedlePoints) {
  std::vector<double> ticks;
  for (double ft = 0; ft <= 16000; ft += 1000) ticks.push_back(ft);
  for (double ft = 20000; ft <= 50000; ft += 5000) ticks.push_back(ft);
  for (int32_t id : {cabin_altitude::BackgroundBitmap, cabin_altitude::DialFaceBitmap}) {
    SCOPED_TRACE(id);
    expect_marks_where_the_needle_points("cabin_altitude", id, ticks, 21.5, 23, [](uint32_t c) { return is_pale(c); });
  }
}

// The background carries a white needle at 0; the face, the same dial
// without it, is painted on every pixel the painted needle covers, and shows
// nothing outside the round dial, where the background's surround stays.
TEST(CabinAltitude, FaceCoversTheNeedlePaintedAtZero) {
  const auto module = open_module("cabin_altitude");
  const panel::Bitmap& background = *module->bitmap(cabin_altitude::BackgroundBitmap);
  const panel::Bitmap& face = *module->bitmap(cabin_altitude::DialFaceBitmap);
  const double a = 169.51 * M_PI / 180.0;
  for (double r = 6; r <= 12; r += 1) {
    SCOPED_TRACE(r);
    const int x = int(std::floor(27 + r * std::sin(a))), y = int(std::floor(25 - r * std::cos(a)));
    EXPECT_TRUE(is_light(background.at(x, y))) << "the painted needle";
    EXPECT_FALSE(is_light(face.at(x, y))) << "the face has no needle";
  }
  int differing = 0;
  for (int y = 0; y < background.height; ++y)
    for (int x = 0; x < background.width; ++x) {
      if (is_key(face.at(x, y))) continue;
      differing += background.at(x, y) != face.at(x, y);
    }
  EXPECT_GT(differing, 20) << "the face differs from the background where the needle is painted";
  for (int y = 0; y < background.height; ++y)
    for (int x = 0; x < background.width; ++x) {
      if (background.at(x, y) == face.at(x, y) || !is_key(face.at(x, y))) continue;
      // Where the face is key the background shows: only the surround, never the needle.
      const double r = std::hypot(x + 0.5 - 27, y + 0.5 - 25);
      ASSERT_GT(r, 24) << x << "," << y;
    }
  for (auto [x, y] : {std::pair{0, 0}, std::pair{56, 0}, std::pair{0, 52}, std::pair{56, 52}, std::pair{55, 26}})
    EXPECT_TRUE(is_key(face.at(x, y))) << x << "," << y;
  EXPECT_FALSE(is_key(background.at(55, 26))) << "the dark surround";
}

TEST(CabinAltitude, NeedleHasADarkHubAndAWhitePointer) {
  const auto module = open_module("cabin_altitude");
  const panel::Bitmap& needle = *module->bitmap(cabin_altitude::NeedleBitmap);
  for (int x = 9; x <= 18; x += 3) {
    EXPECT_FALSE(is_key(needle.at(x, 4))) << x;
    EXPECT_LT(channel(needle.at(x, 4), 8), 0x60) << x;
  }
  for (int x = 21; x <= 32; x += 2) EXPECT_TRUE(is_light(needle.at(x, 4))) << x;
  EXPECT_TRUE(is_key(needle.at(42, 5)));
}

}  // namespace
