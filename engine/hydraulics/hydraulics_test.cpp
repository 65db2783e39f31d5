// The hydraulic pressure dials through their module file: the base pressure
// taken from the oil pressure, every band of both load tables, the variables
// the callbacks look up and their order, the failure that zeroes the dials,
// and the bitmaps as the host reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "frame/module.h"
#include "host/evaluate/calibration.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::set_action;
using panel::test::value_of;
namespace token = frame::token;

constexpr int PanelEl = 1, FacesEl = 2, LeftEl = 3, RightEl = 4;

// The module reads its base pressure as the oil pressure in psi, halved.
constexpr double PsfPerDialUnit = 288;
// Every load variable at rest still takes its 0.98 band.
constexpr double Unloaded = 0.98 * 0.98 * 0.98;

json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "hydraulics", .actions = actions});
}

std::string base(uint32_t oil_token, double dial_units) { return set_action(oil_token, dial_units * PsfPerDialUnit); }

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("hydraulics"); }

TEST(Hydraulics, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Hydraulics");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 109);
  EXPECT_EQ(r.at("size"), json({109, 44}));

  struct Row {
    int parent;
    const char* kind;
    int32_t resource;
    frame::Point position, pivot;
    uint32_t image_flags;
    uint32_t token;
    bool zeroed_by_power_loss;
  };
  static constexpr Row Tree[] = {
      {0, "static", 0x1000, {0, 0}, {0, 0}, 0x1, 0, false},
      {1, "static", 0x1100, {0, 0}, {0, 0}, 0x4003, 0, true},
      {2, "needle", 0x1101, {26, 21}, {4, 4}, 0x4003, token::OilPressureLeft, true},
      {3, "needle", 0x1101, {85, 21}, {4, 4}, 0x4003, token::OilPressureRight, true},
  };
  const auto module = open_module();
  ASSERT_EQ(r.at("elements").size(), std::size(Tree));
  const frame::FailureRecord* shared = nullptr;
  panel::test::expect_element_tree(r, *module, Tree);
  for (size_t i = 0; i < std::size(Tree); ++i) {
    SCOPED_TRACE(i + 1);
    const Row& row = Tree[i];
    const frame::ElementHeader* e = module->elements()[i].element;
    if (row.zeroed_by_power_loss) {
      ASSERT_NE(e->failure_list, nullptr);
      EXPECT_EQ(e->failure_list[0].key, frame::failure_key::PowerLost);
      EXPECT_EQ(e->failure_list[0].action, frame::FailureAction::Zero);
      EXPECT_EQ(e->failure_list[1].key, 0u);
      if (shared) {
        EXPECT_EQ(e->failure_list, shared) << "one list for the faces and both needles";
      }
      shared = e->failure_list;
    } else {
      EXPECT_EQ(e->failure_list, nullptr);
    }
    if (row.token != 0) {
      auto* n = reinterpret_cast<const frame::NeedleElement*>(e);
      EXPECT_EQ(n->variable.token, row.token);
      EXPECT_EQ(n->turning_rate, 6u);
      EXPECT_EQ(n->calibration_rows, 3u);
    }
  }
}

// One row of the load tables at work: the base pressure and the variables
// set, and what each dial shows.
struct LoadCase {
  const char* name;
  double base;
  std::vector<std::pair<uint32_t, double>> set;
  double left, right;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadBands : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadBands, MultiplyTheBasePressure) {
  const LoadCase& c = GetParam();
  std::vector<std::string> actions = {base(token::OilPressureLeft, c.base), base(token::OilPressureRight, c.base)};
  for (auto [t, v] : c.set) actions.push_back(set_action(t, v));
  actions.push_back("update");
  const json r = probe(actions);
  EXPECT_NEAR(value_of(r, LeftEl), c.left, 1e-9);
  EXPECT_NEAR(value_of(r, RightEl), c.right, 1e-9);
}

constexpr double P = 40;
// The left dial with only its own positions loaded, the right one unloaded.
LoadCase position(const char* name, uint32_t t, double v, double factor) {
  return {name, P, {{t, v}}, P * factor * Unloaded, P * Unloaded};
}
// Load variable 2 or 3: the same band on both dials.
LoadCase load(const char* name, uint32_t t, double v, double factor) {
  return {name, P, {{t, v}}, P * factor * 0.98 * 0.98, P * factor * 0.98 * 0.98};
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadBands,
    testing::Values(
        LoadCase{"unloaded", P, {}, P * Unloaded, P * Unloaded},
        position("flaps_at_1000", token::Flaps, 1000, 1), position("flaps_just_above_1000", token::Flaps, 1000.5, 0.8),
        position("flaps_at_5000", token::Flaps, 5000, 0.8), position("flaps_just_below_9400", token::Flaps, 9399.9, 0.8),
        position("flaps_at_9400", token::Flaps, 9400, 0.89), position("flaps_at_9800", token::Flaps, 9800, 0.89),
        position("flaps_just_above_9800", token::Flaps, 9800.1, 0.98),
        position("flaps_just_below_15500", token::Flaps, 15499.9, 0.98), position("flaps_at_15500", token::Flaps, 15500, 1),
        position("flaps_full", token::Flaps, 16384, 1), position("flaps_negative", token::Flaps, -5, 1),
        position("second_position_at_1000", token::NoseGear, 1000, 1),
        position("second_position_just_above_1000", token::NoseGear, 1000.5, 0.7),
        position("second_position_just_below_15000", token::NoseGear, 14999.5, 0.7),
        position("second_position_at_15000", token::NoseGear, 15000, 1),
        position("speed_brake_at_1000", token::SpeedBrake, 1000, 1),
        position("speed_brake_just_above_1000", token::SpeedBrake, 1000.5, 0.8),
        position("speed_brake_just_below_15000", token::SpeedBrake, 14999.5, 0.8),
        position("speed_brake_at_15000", token::SpeedBrake, 15000, 1),
        LoadCase{"all_three_positions", P, {{token::Flaps, 9600}, {token::NoseGear, 8000}, {token::SpeedBrake, 8000}},
                 P * 0.89 * 0.7 * 0.8 * Unloaded, P * Unloaded},
        load("load_2_just_above_1", token::AileronLoad, 1.0001, 0.8), load("load_2_at_1", token::AileronLoad, 1, 1),
        load("load_2_just_below_1", token::AileronLoad, 0.9999, 0.83), load("load_2_at_0_6", token::AileronLoad, 0.6, 0.83),
        load("load_2_just_below_0_6", token::AileronLoad, 0.5999, 0.89), load("load_2_at_0_3", token::AileronLoad, 0.3, 0.89),
        load("load_2_just_below_0_3", token::AileronLoad, 0.2999, 0.98), load("load_2_negative", token::AileronLoad, -2, 0.98),
        // Choice: a load the host cannot tell (NaN) leaves the pressure as it is.
        load("load_2_unknown", token::AileronLoad, std::nan(""), 1), position("flaps_unknown", token::Flaps, std::nan(""), 1),
        load("load_3_above_1", token::RudderLoad, 3, 0.8), load("load_3_at_1", token::RudderLoad, 1, 1),
        load("load_3_at_0_6", token::RudderLoad, 0.6, 0.83), load("load_3_at_0_3", token::RudderLoad, 0.3, 0.89),
        // Load variable 1: its strongest band on the left dial only above 300 knots.
        LoadCase{"load_1_above_1_at_300_knots", P, {{token::ElevatorLoad, 2}, {token::Airspeed, 300}},
                 P * 1 * 0.98 * 0.98, P * 0.8 * 0.98 * 0.98},
        LoadCase{"load_1_above_1_above_300_knots", P, {{token::ElevatorLoad, 2}, {token::Airspeed, 300.5}},
                 P * 0.8 * 0.98 * 0.98, P * 0.8 * 0.98 * 0.98},
        LoadCase{"load_1_above_1_standing", P, {{token::ElevatorLoad, 2}}, P * 1 * 0.98 * 0.98, P * 0.8 * 0.98 * 0.98},
        LoadCase{"load_1_at_1_fast", P, {{token::ElevatorLoad, 1}, {token::Airspeed, 450}}, P * 0.98 * 0.98,
                 P * 0.98 * 0.98},
        LoadCase{"load_1_at_0_7_slow", P, {{token::ElevatorLoad, 0.7}, {token::Airspeed, 120}}, P * 0.83 * 0.98 * 0.98,
                 P * 0.83 * 0.98 * 0.98},
        LoadCase{"load_1_at_0_45_fast", P, {{token::ElevatorLoad, 0.45}, {token::Airspeed, 450}},
                 P * 0.89 * 0.98 * 0.98, P * 0.89 * 0.98 * 0.98},
        // The right dial takes nothing from the positions or the airspeed.
        LoadCase{"right_ignores_positions_and_airspeed", P,
                 {{token::Flaps, 5000}, {token::NoseGear, 5000}, {token::SpeedBrake, 5000}, {token::Airspeed, 400}},
                 P * 0.8 * 0.7 * 0.8 * Unloaded, P * Unloaded},
        LoadCase{"boost_at_14", P, {{token::AuxHydraulicPump, 14}}, P * Unloaded, P * Unloaded},
        LoadCase{"boost_at_14_5", P, {{token::AuxHydraulicPump, 14.5}}, P * 1.5 * Unloaded, P * 1.5 * Unloaded},
        // The base pressure is limited to 80 before the factors.
        LoadCase{"base_120_limited", 120, {{token::AuxHydraulicPump, 28}}, 80 * 1.5 * Unloaded, 80 * 1.5 * Unloaded},
        LoadCase{"base_80_kept", 80, {}, 80 * Unloaded, 80 * Unloaded},
        LoadCase{"base_0_whatever_the_loads", 0,
                 {{token::Flaps, 5000}, {token::AuxHydraulicPump, 28}, {token::ElevatorLoad, 2}}, 0, 0},
        LoadCase{"base_negative", -10, {}, -10 * Unloaded, -10 * Unloaded}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The products the dials are known by, to the third decimal.
TEST(Hydraulics, ShowsTheKnownProducts) {
  const json flaps = probe({base(token::OilPressureLeft, 40), base(token::OilPressureRight, 40),
                            set_action(token::Flaps, 5000), "update"});
  EXPECT_NEAR(value_of(flaps, LeftEl), 30.118, 5e-4);
  EXPECT_NEAR(value_of(flaps, RightEl), 37.648, 5e-4);
  const json boosted = probe({base(token::OilPressureRight, 120), set_action(token::AuxHydraulicPump, 20), "update"});
  EXPECT_NEAR(value_of(boosted, RightEl), 112.943, 5e-4);
}

// Each needle is bound to its own engine's oil pressure.
TEST(Hydraulics, EachDialFollowsItsOwnEngine) {
  const json r = probe({base(token::OilPressureLeft, 10), base(token::OilPressureRight, 30), "update"});
  EXPECT_NEAR(value_of(r, LeftEl), 10 * Unloaded, 1e-9);
  EXPECT_NEAR(value_of(r, RightEl), 30 * Unloaded, 1e-9);
  // Full power on the simulated aircraft: about 62 psi, a base of 31.
  const json full = probe({set_action(token::OilPressureLeft, 62 * 144), "update"});
  EXPECT_NEAR(value_of(full, LeftEl), 31 * Unloaded, 1e-9);
}

// Both callbacks refresh all eight records, in the order they are declared.
TEST(Hydraulics, LooksUpTheEightRecordsInOrderForEachNeedle) {
  const std::vector<uint32_t> eight = {token::Flaps,        token::NoseGear,    token::SpeedBrake, token::Airspeed,
                                       token::ElevatorLoad, token::AileronLoad, token::RudderLoad, token::AuxHydraulicPump};
  std::vector<uint32_t> twice = eight;
  twice.insert(twice.end(), eight.begin(), eight.end());
  EXPECT_EQ(probe({"update"}).at("lookups").get<std::vector<uint32_t>>(), twice);
}

// The right callback's look-up refreshes what the left one reads next: a
// value set between updates is seen by both on the following update.
TEST(Hydraulics, BothCallbacksSeeTheFreshValues) {
  panel::ProbeSession s({.module = "hydraulics"});
  for (const std::string& a : {base(token::OilPressureLeft, 40), base(token::OilPressureRight, 40), std::string("update"),
                               set_action(token::AuxHydraulicPump, 20), std::string("update")})
    s.run(a);
  EXPECT_NEAR(value_of(s.json(), LeftEl), 40 * 1.5 * Unloaded, 1e-9);
  EXPECT_NEAR(value_of(s.json(), RightEl), 40 * 1.5 * Unloaded, 1e-9);
}

// Both scales run clockwise from the right over the bottom to the left;
// beyond 40 a needle stays at the left.
TEST(Hydraulics, NeedlesFollowTheirScales) {
  struct Case {
    double shown;
    double left_deg, right_deg;
  };
  static constexpr Case Cases[] = {
      {0, 106.4, 103.2}, {10, 180, 180}, {25, 223.5, 223.5}, {40, 267.0, 266.8}, {60, 267.0, 266.8},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.shown);
    const json r = probe({base(token::OilPressureLeft, c.shown / Unloaded), base(token::OilPressureRight, c.shown / Unloaded),
                          "update"});
    EXPECT_LT(angle_diff(angle_of(r, LeftEl), c.left_deg), 0.1);
    EXPECT_LT(angle_diff(angle_of(r, RightEl), c.right_deg), 0.1);
  }
}

TEST(Hydraulics, NeedlesTurnSixDegreesASecond) {
  const json r = probe({base(token::OilPressureLeft, 0), "update", "dt:1",
                        base(token::OilPressureLeft, 10 / Unloaded), "update"});
  EXPECT_NEAR(value_of(r, LeftEl), 10, 1e-9);
  EXPECT_NEAR(angle_of(r, LeftEl), 106.4 + 6, 0.05);
}

struct FailureCase {
  uint32_t key;
  bool zeroes;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

// Only key 20 zeroes the dials; the faces and needles stay drawn.
TEST_P(Failure, ZeroesBothDialsOnlyUnderPowerLoss) {
  const FailureCase& c = GetParam();
  const json r = probe({base(token::OilPressureLeft, 40), base(token::OilPressureRight, 40),
                        set_action(token::AuxHydraulicPump, 20), "fail:" + std::to_string(c.key), "update"});
  for (int el : {PanelEl, FacesEl, LeftEl, RightEl}) EXPECT_TRUE(element(r, el).at("drawn").get<bool>()) << el;
  EXPECT_NEAR(value_of(r, LeftEl), c.zeroes ? 0 : 60 * Unloaded, 1e-9);
  EXPECT_NEAR(value_of(r, RightEl), c.zeroes ? 0 : 60 * Unloaded, 1e-9);
  if (c.zeroes) {
    EXPECT_NEAR(angle_of(r, LeftEl), 106.4, 0.1) << "at its 0 row";
    EXPECT_NEAR(angle_of(r, RightEl), 103.2, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Failure,
                         testing::Values(FailureCase{frame::failure_key::PowerLost, true},
                                         FailureCase{frame::failure_key::AnnunciatorPower, false},
                                         FailureCase{frame::failure_key::FuelQuantitySensing, false},
                                         FailureCase{frame::failure_key::FuelFlowSensing, false}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return "key_" + std::to_string(info.param.key); });

// A tooltip over the whole strip and no clicks.
TEST(Hydraulics, ShowsItsTooltipAndTakesNoClicks) {
  panel::ProbeSession s({.module = "hydraulics"});
  s.run("update");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {26.0, 21.0}, {54.0, 40.0}, {108.9, 43.9}}) {
    EXPECT_EQ(s.gauge().help_id_at(x, y), frame::help_id::HydraulicPressure) << x << "," << y;
    EXPECT_EQ(s.gauge().cursor_at(x, y), frame::Cursor::None);
  }
  for (const char* a : {"click:26,21", "click:85,21", "hold:54,20,2"}) s.run(a);
  EXPECT_TRUE(s.json().at("key_events").empty());
}

// Every token the dials read, the eight looked-up records included.
TEST(Hydraulics, StaysDefinedUnderHostileValues) {
  const std::vector<uint32_t> expected = {token::OilPressureLeft, token::OilPressureRight, token::Flaps,
                                          token::NoseGear,        token::SpeedBrake,       token::Airspeed,
                                          token::ElevatorLoad,    token::AileronLoad,      token::RudderLoad,
                                          token::AuxHydraulicPump};
  EXPECT_EQ(panel::test::expect_defined_under_hostile_values("hydraulics", {frame::failure_key::PowerLost}), expected);
}

// The demonstration flight moves both dials: nothing while cold and dark,
// each dial coming up with its own engine's start, and more pressure at
// take-off power than at idle.
TEST(Hydraulics, MoveThroughTheDemonstrationFlight) {
  struct Span {
    double from_s, to_s;
    double min_left = 1e9, max_left = -1e9, min_right = 1e9, max_right = -1e9;
    double left_deg = 0, right_deg = 0;  // at the span's end
  };
  Span dark{1, 5}, left_started{30, 33}, right_started{46, 49}, idle{60, 65}, take_off{100, 112};
  Span* spans[] = {&dark, &left_started, &right_started, &idle, &take_off};
  panel::test::fly_demo_flight("hydraulics", 112, [&](double t, const std::vector<panel::ElementDisplay>& d) {
    for (Span* s : spans) {
      if (t < s->from_s || t > s->to_s) continue;
      const double l = d[LeftEl - 1].value, r = d[RightEl - 1].value;
      s->min_left = std::min(s->min_left, l), s->max_left = std::max(s->max_left, l);
      s->min_right = std::min(s->min_right, r), s->max_right = std::max(s->max_right, r);
      s->left_deg = d[LeftEl - 1].angle_deg, s->right_deg = d[RightEl - 1].angle_deg;
    }
  });
  EXPECT_EQ(dark.max_left, 0);
  EXPECT_EQ(dark.max_right, 0);
  EXPECT_GT(left_started.min_left, 10) << "the left engine runs";
  EXPECT_LT(left_started.max_right, 1) << "the right engine does not yet";
  EXPECT_GT(right_started.min_right, 10);
  EXPECT_GT(take_off.max_left, idle.max_left + 3);
  EXPECT_GT(take_off.max_right, idle.max_right + 3);
  EXPECT_GT(angle_diff(take_off.left_deg, idle.left_deg), 10);
  EXPECT_GT(angle_diff(take_off.right_deg, idle.right_deg), 10);
}

// ---- Bitmaps, as the host reads them from the file.

using panel::test::red, panel::test::green, panel::test::blue;
using panel::test::is_white;
// White ink at the dial's own size: a thin mark covers a pixel only in part.
bool is_light(uint32_t c) { return red(c) > 0x90 && green(c) > 0x90 && blue(c) > 0x90; }

// The pixel at `radius` from a centre, in a direction clockwise from up.
uint32_t at_polar(const panel::Bitmap& b, frame::Point centre, double angle_deg, double radius) {
  const double a = angle_deg * M_PI / 180;
  return b.at(int(std::floor(centre.x + radius * std::sin(a))), int(std::floor(centre.y - radius * std::cos(a))));
}

using panel::test::brightest_across;

TEST(Hydraulics, BitmapsHaveTheirSizesAndDepth) {
  const auto module = open_module();
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {0x1000, 109, 44, 24}, {0x1100, 109, 44, 24}, {0x1101, 18, 8, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
}

// The panel shows everywhere; the faces are the panel's own pixels within
// their circles and the key colour outside.
TEST(Hydraulics, FacesAreCutFromThePanel) {
  const auto module = open_module();
  const panel::Bitmap& strip = *module->bitmap(0x1000);
  const panel::Bitmap& faces = *module->bitmap(0x1100);
  for (uint32_t c : strip.pixels) ASSERT_NE(c, 0u);
  EXPECT_EQ(strip.at(54, 30), 0xDED6DEu) << "light grey panel between the dials";
  int shown = 0;
  for (int y = 0; y < faces.height; ++y)
    for (int x = 0; x < faces.width; ++x) {
      const uint32_t c = faces.at(x, y);
      if (c == 0) continue;
      ++shown;
      EXPECT_EQ(c, strip.at(x, y)) << x << "," << y;
      EXPECT_TRUE(x >= 9 && x <= 102 && y >= 4 && y <= 37) << x << "," << y;
    }
  EXPECT_GT(shown, 1500) << "two round faces";
  EXPECT_LT(red(faces.at(26, 14)) + green(faces.at(26, 14)), 0x80) << "dark face";
}

// Every numbered tick lies where the needle points for its value; the green
// mark stands towards eleven o'clock, the red one between seven and eight.
TEST(Hydraulics, MarksStandWhereTheNeedlesPoint) {
  const auto module = open_module();
  const panel::Bitmap& faces = *module->bitmap(0x1100);
  for (int el : {LeftEl, RightEl}) {
    auto* n = reinterpret_cast<const frame::NeedleElement*>(module->elements()[size_t(el - 1)].element);
    const panel::Calibration cal = panel::test::needle_calibration(*n);
    for (double v : {0.0, 10.0, 20.0, 30.0, 40.0}) {
      SCOPED_TRACE(std::to_string(el) + " at " + std::to_string(v));
      EXPECT_TRUE(is_light(brightest_across(faces, n->header.position, cal.angle_for(v), 14.2)));
      EXPECT_FALSE(is_light(brightest_across(faces, n->header.position, cal.angle_for(v) + 7, 14.2)));
    }
    const uint32_t g = at_polar(faces, n->header.position, 330, 14);
    EXPECT_GT(green(g), 0x90);
    EXPECT_LT(red(g), 0x60);
    const uint32_t r = at_polar(faces, n->header.position, 225, 14);
    EXPECT_GT(red(r), 0xB0);
    EXPECT_LT(green(r), 0x50);
  }
}

TEST(Hydraulics, NeedleHasADarkHubAndAWhitePointer) {
  const auto module = open_module();
  const panel::Bitmap& needle = *module->bitmap(0x1101);
  for (auto [x, y] : {std::pair{0, 0}, {0, 7}, {17, 0}, {17, 7}}) EXPECT_EQ(needle.at(x, y), 0u) << "corner";
  const uint32_t hub = needle.at(4, 4);
  EXPECT_NE(hub, 0u);
  EXPECT_LT(red(hub), 0x60) << "dark hub";
  // The pointer straddles the line through the pivot to the right end.
  for (int x : {10, 14, 16}) EXPECT_TRUE(is_white(needle.at(x, 3)) || is_white(needle.at(x, 4))) << x;
  EXPECT_NE(needle.at(17, 3) | needle.at(17, 4), 0u) << "reaches the right end";
}

}  // namespace
