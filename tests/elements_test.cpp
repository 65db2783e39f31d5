// The element model: calibration, turning rate, icons, moving images,
// strings and failures, through the test gauges' module files.
#include <gtest/gtest.h>

#include <cmath>

#include "host/evaluate/calibration.h"
#include "support.h"
#include "tests/gauge_report.h"
#include "tests/icon_values.h"

namespace panel {
namespace {

using nlohmann::json;

// Entries are matched by their "index" field rather than by position. A missing index gives a null
// json, on which a caller's get<double>() throws.
json element(const json& report, int index) {
  for (const json& e : report["elements"])
    if (e["index"] == index) return e;
  // ADD_FAILURE records the failure without returning, which a function with a return value needs;
  // the ASSERT macros only work in void functions.
  ADD_FAILURE() << "no element " << index;
  return {};
}

// Returns the report as it stands after the last action. A test that compares two moments calls
// this once for each and repeats the earlier actions.
json elements(const std::vector<std::string>& actions) { return test::probe(test::test_module("test_elements"), actions); }

// Element numbers of the test gauge, in tree order.
enum : int { FullTurn = 2, Decreasing, Rated, ClockHand, ThreeStates, Text, FailingIcon, FailingNeedle, Drum, Lamp };

TEST(Calibration, JoinsRowsClockwiseAndHoldsTheEndRows) {
  const frame::Point c{20, 20};
  // Seen from the centre, (20,0) is straight up, 0 degrees, and (40,20) is 90 degrees clockwise.
  // The last row points up again but counts as 360, so 750 lies halfway between 90 and 360, at
  // 225.
  auto full = frame::calibration({{0, {20, 0}}, {500, {40, 20}}, {1000, {20, 0}}});
  auto decreasing = frame::calibration({{100, {20, 0}}, {0, {40, 20}}});
  auto backwards = frame::calibration({{0, {40, 20}}, {10, {20, 0}}});  // 90 degrees on to 360
  // The cases hold spans, which own nothing, so the three tables must be named variables that
  // outlive the loop.
  struct Case {
    std::span<const frame::NonlinearityTable> rows;
    double value, angle;
  } cases[] = {
      {full, 0, 0},        {full, 250, 45},     {full, 500, 90},        {full, 750, 225},
      {full, 1000, 360},   {full, 1200, 360},   {full, -5, 0},          {decreasing, 100, 0},
      {decreasing, 50, 45}, {decreasing, 0, 90}, {decreasing, 150, 0},  {decreasing, -10, 90},
      {backwards, 5, 225}, {backwards, 10, 360}, {full, std::nan(""), 0},
  };
  // Beyond the table the nearest end row holds, whichever way the values run: 1200 stays at 360 in
  // the rising table, and 150 stays at 0 in the falling one. NaN must also give a definite angle,
  // 0.
  for (const Case& k : cases) {
    Calibration cal(c, k.rows);
    EXPECT_NEAR(cal.angle_for(k.value), k.angle, 1e-9) << "value " << k.value;
  }
  EXPECT_TRUE(Calibration(c, full).full_circle());
  EXPECT_FALSE(Calibration(c, decreasing).full_circle());
}

// A nearly closed scale is a full circle when it counts round from one side of
// zero (minutes, the hundreds of feet), and a dial with two stops when its
// values run through zero (climbs one way, descents the other).
TEST(Calibration, FullCircleOnlyWhenTheValuesDoNotRunThroughZero) {
  // The gap is measured at the centre: (18,1) is 2 left and 19 up, about 6 degrees before the top,
  // which still closes the circle, while (10,2) is about 29 degrees before it and does not.
  const frame::Point c{20, 20};
  struct Case {
    const char* name;
    std::vector<frame::CalibrationPoint> rows;
    bool full;
  } cases[] = {
      {"a minute hand, 6 degrees short of a turn", {{0, {20, 0}}, {59, {18, 1}}}, true},
      {"a pointer 3 degrees short of a turn", {{0, {20, 0}}, {995, {19, 0}}}, true},
      {"a turn from zero", {{0, {20, 0}}, {500, {40, 20}}, {1000, {20, 0}}}, true},
      {"negative values only", {{-1000, {20, 0}}, {-500, {40, 20}}, {-1, {19, 0}}}, true},
      {"through zero, ends 2 degrees apart", {{-7000, {40, 21}}, {0, {0, 20}}, {7000, {40, 19}}}, false},
      {"through zero, listed decreasing", {{7000, {40, 21}}, {0, {0, 20}}, {-7000, {40, 19}}}, false},
      {"a gap wider than 7 degrees", {{0, {20, 0}}, {50, {10, 2}}}, false},
  };
  for (const Case& k : cases) {
    std::vector<frame::NonlinearityTable> rows;
    for (const frame::CalibrationPoint& p : k.rows) rows.push_back({p.towards.x, p.towards.y, p.value, 0, 0});
    EXPECT_EQ(Calibration(c, rows).full_circle(), k.full) << k.name;
  }
}

// 999 lies in the second segment: 90 + 499/500 * 270 = 359.46. At 1000 the calibration gives 360,
// but the report wraps it to 0.
TEST(Needles, ShowTheirCalibratedAngleInTheProbe) {
  struct Case {
    int element;
    const char* set;
    double angle;
  } cases[] = {
      {FullTurn, "set:100=750", 225}, {FullTurn, "set:100=999", 359.46}, {FullTurn, "set:100=1000", 0},
      {Decreasing, "set:101=50", 45}, {Decreasing, "set:101=-10", 90},   {Decreasing, "set:101=150", 0},
  };
  for (const Case& k : cases) {
    json e = element(elements({k.set, "update"}), k.element);
    EXPECT_NEAR(e["angle"].get<double>(), k.angle, 0.01) << k.set;
  }
}

TEST(Needles, TurnNoFasterThanTheirRateAfterStandingAtOnceOnTheFirstUpdate) {
  json first = element(elements({"set:102=90", "update"}), Rated);
  EXPECT_NEAR(first["angle"].get<double>(), 90, 1e-9) << "the first update places the needle at once";
  // At dt:1 the needle may turn 6 degrees in one update, so from 90 it has only reached 84.
  json later = element(elements({"set:102=90", "update", "dt:1", "set:102=0", "update"}), Rated);
  EXPECT_NEAR(later["angle"].get<double>(), 84, 1e-9);
  EXPECT_NEAR(later["value"].get<double>(), 0, 1e-9) << "the value is shown at once, the needle follows";
  // The 90 degrees take 15 updates of one second. Running 20 also shows that the needle stops at
  // its target instead of passing it.
  json settled = element(elements({"set:102=90", "update", "dt:1", "set:102=0", "update:20"}), Rated);
  EXPECT_NEAR(settled["angle"].get<double>(), 0, 1e-9);
}

TEST(Needles, AHandOnAFullCircleGoesTheShortWayAcrossTheWrap) {
  // Turning back round the dial would give about 351 after the same half second, far outside the
  // tolerance.
  json e = element(elements({"set:103=59", "update", "dt:0.5", "set:103=0", "update"}), ClockHand);
  // From about 354 degrees to 0: three degrees on, not back round the dial.
  EXPECT_NEAR(e["angle"].get<double>(), 356.98, 0.05);
}

class IconValues : public testing::TestWithParam<panel::test::AsIsIconValue> {};

// A three-state icon with no callback: the state whose index equals the
// value, nothing for 2.9, 3, 2^32 + 1 or NaN.
TEST_P(IconValues, ShowTheStateWhoseIndexEqualsTheValueAndNothingElse) {
  const panel::test::AsIsIconValue& v = GetParam();
  const json e = element(elements({panel::test::set_action(104, v.value), "update"}), ThreeStates);
  const int state = panel::test::as_is_state(v, 3);
  // A negative expected state means that no state matches, which the report writes as null.
  if (state < 0) EXPECT_EQ(e["state"], nullptr);
  else EXPECT_EQ(e["state"], state);
  // A value without a state does not hide the element: it still counts as drawn, unlike under a
  // no-draw failure.
  EXPECT_EQ(e["drawn"], true);
}

INSTANTIATE_TEST_SUITE_P(AsIs, IconValues, testing::ValuesIn(panel::test::as_is_icon_values()), panel::test::as_is_name);

// The rule applies to a callback's result as well: a one-state lamp lit by
// its variable minus 1 shows only at exactly 1.
TEST(Icons, ShowTheStateWhoseIndexEqualsTheirCallbacksResult) {
  // The values are chosen to catch conversions to int: 0.5 gives -0.5, which truncation would turn
  // into state 0, and 4294967297 gives 2^32, which would wrap to 0 in 32 bits.
  struct Case {
    const char* value;
    json state;
  } cases[] = {{"1", 0}, {"0", nullptr}, {"1.5", nullptr}, {"0.5", nullptr}, {"2", nullptr}, {"4294967297", nullptr}};
  for (const Case& k : cases)
    EXPECT_EQ(element(elements({std::string("set:109=") + k.value, "update"}), Lamp)["state"], k.state) << k.value;
}

TEST(MovingImages, SlideInProportionAndAnEmptyRangeStaysStill) {
  // Each unit moves the image 13 pixels, so 4 gives 52, and 4.5 gives 58.5, reported as 59. The
  // travel ends at 0 and 9: 12 stays at 117 and -3 at 0.
  struct Case {
    const char* value;
    int offset;
  } cases[] = {{"0", 0}, {"4", 52}, {"4.5", 59}, {"9", 117}, {"12", 117}, {"-3", 0}};
  for (const Case& k : cases) {
    json e = element(elements({std::string("set:108=") + k.value, "update"}), Drum);
    EXPECT_EQ(e["offset"], json::array({0, k.offset})) << "value " << k.value;
    EXPECT_EQ(e["x"], 5.0) << "the x callback's value, on an axis from 0 to 0";
  }
}

TEST(Strings, HighlightTheSelectedRangesCutAtTheEndOfTheText) {
  // A range is a pair of zero-based character positions, both included, so {2, 2} is the single
  // last character of "123".
  struct Case {
    const char* select;
    json ranges;
  } cases[] = {
      {"select:0", json::array()},
      {"select:7", json::array({json::array({0, 1})})},  // 7's second range, 3..3, lies past "123"
      {"select:8", json::array({json::array({2, 2})})},
      {"select:9", json::array()},
      {"select:10", json::array()},
  };
  for (const Case& k : cases) {
    json e = element(elements({"set:105=123", k.select, "update"}), Text);
    EXPECT_EQ(e["text"], "123");
    EXPECT_EQ(e["highlight"], k.ranges) << k.select;
  }
}

TEST(Strings, KeepWithinTheirDeclaredLength) {
  // The text is cut after its fourth character; the start is kept, not the end.
  EXPECT_EQ(element(elements({"set:105=123456", "update"}), Text)["text"], "1234");
}

// Key 40 freezes, 41 zeroes and 42 stops the drawing, for needle and icon alike. The fourth case
// sets all three with 40 last, so the precedence does not come from the order in which they fail.
// There the values stay at 50 and 2 because no-draw also overrides the zeroing.
TEST(Failures, NoDrawBeatsZeroBeatsFreezeAndCallbacksKeepRunning) {
  struct Case {
    std::vector<std::string> actions;
    double needle;
    json icon;
    bool drawn;
  } cases[] = {
      {{"set:107=50", "set:106=2", "update"}, 50, 2, true},
      {{"set:107=50", "set:106=2", "update", "fail:40", "set:107=80", "set:106=1", "update"}, 50, 2, true},
      {{"set:107=50", "set:106=2", "update", "fail:40", "fail:41", "update"}, 0, 0, true},
      {{"set:107=50", "set:106=2", "update", "fail:41", "fail:42", "fail:40", "update"}, 50, 2, false},
      {{"set:107=50", "update", "fail:42", "set:107=80", "update", "repair:42", "update"}, 80, 0, true},
      {{"fail:40", "set:107=30", "update"}, 30, 0, true},  // frozen from the start: its first value
      {{"set:107=50", "update", "fail:41", "update", "repair:41", "set:107=70", "update"}, 70, 0, true},
  };
  for (const Case& k : cases) {
    // One run serves both elements, so needle and icon are compared at the same moment and under
    // the same failures.
    json report = elements(k.actions);
    json needle = element(report, FailingNeedle), icon = element(report, FailingIcon);
    EXPECT_EQ(needle["value"].get<double>(), k.needle) << k.actions.back();
    EXPECT_EQ(icon["state"], k.icon);
    EXPECT_EQ(needle["drawn"], k.drawn);
    EXPECT_EQ(icon["drawn"], k.drawn);
  }
}

// For the string, key 30 freezes and 31 zeroes. With both set the text is "0", the same precedence
// as for needles and icons.
TEST(Failures, FrozenStringsKeepTheirTextAndZeroedOnesShowTheirZeroText) {
  EXPECT_EQ(element(elements({"set:105=12", "update", "fail:30", "set:105=99", "update"}), Text)["text"], "12");
  EXPECT_EQ(element(elements({"set:105=12", "update", "fail:31", "update"}), Text)["text"], "0");
  EXPECT_EQ(element(elements({"set:105=12", "update", "fail:30", "fail:31", "update"}), Text)["text"], "0");
}

TEST(Convention610, CallbacksAreGivenTheirVariableOrTheirFirstValue) {
  json report = test::probe(test::test_module("test_610"), {"set:110=25", "set:111=4", "set:112=42", "update"});
  // This module has its own tree, so the elements are given by plain numbers instead of the enum's
  // names.
  json needle = element(report, 2), drum = element(report, 3), text = element(report, 4);
  // The variable was set to 25; the reported value is what the callback left, 50, and the angle
  // below follows from that.
  EXPECT_EQ(needle["value"], 50.0) << "the callback rewrote its ModuleVar";
  EXPECT_NEAR(needle["angle"].get<double>(), 45, 1e-9);
  EXPECT_EQ(drum["offset"], json::array({0, 52}));
  EXPECT_EQ(drum["x"], 1.0);
  // Two leading spaces fill the number up to four characters.
  EXPECT_EQ(text["text"], "  42");
}

}  // namespace
}  // namespace panel
