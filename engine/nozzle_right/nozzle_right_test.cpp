// The nozzle position dial through its module file: the callback's steps in
// their order, the needle on the panel's one decreasing scale (turning along
// it, never across its dead zone), the failure that zeroes it, and the
// bitmaps as the host reads them.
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

constexpr int BackgroundEl = 1, FaceEl = 2, NeedleEl = 3;

// The directions of the two rows from the pivot (35, 35).
const double Row08Deg = panel::Calibration::direction_deg({35, 35}, {65, 17});  // about 59
const double Row0Deg = panel::Calibration::direction_deg({35, 35}, {8, 14});    // about 308

json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "nozzle_right", .actions = actions});
}

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("nozzle_right"); }

TEST(NozzleRight, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "NPIright");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 72);
  EXPECT_EQ(r.at("size"), json({72, 73}));

  struct Row {
    int parent;
    const char* kind;
    int32_t resource;
    frame::Point position, pivot;
    uint32_t image_flags;
    bool zeroed_by_power_loss;
  };
  static constexpr Row Tree[] = {
      {0, "static", 0x1000, {0, 0}, {0, 0}, 0x1, false},
      {1, "static", 0x1100, {0, 0}, {0, 0}, 0x4003, true},
      {2, "needle", 0x1101, {35, 35}, {6, 6}, 0x4003, true},
  };
  const auto module = open_module();
  ASSERT_EQ(r.at("elements").size(), std::size(Tree));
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
    } else {
      EXPECT_EQ(e->failure_list, nullptr);
    }
  }
  EXPECT_EQ(module->elements()[FaceEl - 1].element->failure_list, module->elements()[NeedleEl - 1].element->failure_list)
      << "one list for the face and the needle";
  auto* n = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  EXPECT_EQ(n->variable.token, token::NozzleRight);
  EXPECT_EQ(n->turning_rate, 6u);
  ASSERT_EQ(n->calibration_rows, 2u);
  EXPECT_EQ(n->calibration[0].value, 0.8);
  EXPECT_EQ(n->calibration[1].value, 0.0);
}

struct ShapeCase {
  const char* name;
  double rpm;
  double nozzle;
  double shown;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shaping : public testing::TestWithParam<ShapeCase> {};

// In order: a still engine shows 0; a reading below 0.1 gains 0.05; a
// reading above 0.79 (after the lift) is brought down to a fifth.
TEST_P(Shaping, FollowsTheStepsInOrder) {
  const ShapeCase& c = GetParam();
  const json r = probe({set_action(token::RpmRight, c.rpm), set_action(token::NozzleRight, c.nozzle), "update"});
  EXPECT_NEAR(value_of(r, NeedleEl), c.shown, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Shaping,
    testing::Values(
        // rpm exactly 0: nothing, and the top-of-range step does not act on the 0.
        ShapeCase{"still_engine_open_nozzle", 0, 0.5, 0}, ShapeCase{"still_engine_beyond_the_top", 0, 0.9, 0},
        ShapeCase{"still_engine_small_reading", 0, 0.02, 0}, ShapeCase{"still_engine_negative_reading", 0, -1, 0},
        ShapeCase{"still_engine_negative_zero_rpm", -0.0, 0.5, 0},
        // Running: small readings lifted, 0.1 itself kept.
        ShapeCase{"running_closed", 50, 0, 0.05}, ShapeCase{"running_just_below_0_1", 50, 0.0999, 0.1499},
        ShapeCase{"running_at_0_1", 50, 0.1, 0.1}, ShapeCase{"running_mid_range", 50, 0.5, 0.5},
        ShapeCase{"running_negative_reading", 50, -0.2, -0.15},
        // Above 0.79 a fifth; 0.79 itself kept.
        ShapeCase{"running_at_0_79", 50, 0.79, 0.79}, ShapeCase{"running_at_0_8", 50, 0.8, 0.8 * 0.2},
        ShapeCase{"running_fully_open", 50, 1, 0.2},
        // Any rpm other than 0 counts as running, negative values included.
        ShapeCase{"barely_turning", 0.01, 0.5, 0.5}, ShapeCase{"barely_turning_closed", 0.01, 0, 0.05},
        ShapeCase{"negative_rpm", -5, 0.02, 0.07}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// The one decreasing table of the panel: 0.8 at the upper right, 0 at the
// upper left, rising values anticlockwise; beyond either row the needle
// stays at that row.
TEST(NozzleRight, NeedleOnTheDecreasingScale) {
  struct Case {
    double nozzle;
    double angle_deg;
  };
  // The shown value is the reading itself from 0.1 to 0.79.
  const Case cases[] = {
      {0.79, Row08Deg + (Row0Deg - Row08Deg) * (0.8 - 0.79) / 0.8},
      {0.4, (Row08Deg + Row0Deg) / 2},
      {0.2, Row0Deg - (Row0Deg - Row08Deg) / 4},
      {0.1, Row0Deg - (Row0Deg - Row08Deg) / 8},
      {-0.2, Row0Deg},  // lifted to -0.15, still below the 0 row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nozzle);
    const json r = probe({set_action(token::RpmRight, 80), set_action(token::NozzleRight, c.nozzle), "update"});
    EXPECT_LT(angle_diff(angle_of(r, NeedleEl), c.angle_deg), 1e-6);
  }
  EXPECT_NEAR(Row08Deg, 59.0, 0.1);
  EXPECT_NEAR(Row0Deg, 307.9, 0.1);
  // 0.4 points just left of straight down.
  EXPECT_NEAR(angle_of(probe({set_action(token::RpmRight, 80), set_action(token::NozzleRight, 0.4), "update"}), NeedleEl),
              183.5, 0.5);
  // The still engine's 0 stands at the upper left.
  EXPECT_LT(angle_diff(angle_of(probe({set_action(token::NozzleRight, 0.5), "update"}), NeedleEl), Row0Deg), 1e-6);
}

// The host's calibration on this table, as the painter and the host both use it.
TEST(NozzleRight, CalibrationHandlesTheDecreasingTable) {
  const auto module = open_module();
  auto* n = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*n);
  EXPECT_FALSE(cal.full_circle());
  EXPECT_NEAR(cal.sweep_deg(), 249, 0.5);
  struct Case {
    double value, angle_deg;
  } cases[] = {{0.8, Row08Deg}, {0, Row0Deg}, {0.4, (Row08Deg + Row0Deg) / 2}, {0.2, Row0Deg - (Row0Deg - Row08Deg) / 4},
               {0.9, Row08Deg}, {-0.5, Row0Deg}, {std::nan(""), Row0Deg}};
  for (const Case& c : cases) EXPECT_NEAR(cal.angle_for(c.value), c.angle_deg, 1e-9) << c.value;
  // Each tenth is about 31 degrees.
  EXPECT_NEAR(cal.angle_for(0.1) - cal.angle_for(0.2), 31.1, 0.1);
}

// A rising reading carries the needle anticlockwise, the long way round
// through the bottom, at 6 degrees a second; it never crosses the top.
TEST(NozzleRight, NeedleTurnsAlongTheScale) {
  const json up = probe({set_action(token::RpmRight, 0), "update", "dt:1", set_action(token::RpmRight, 90),
                         set_action(token::NozzleRight, 0.75), "update"});
  EXPECT_NEAR(value_of(up, NeedleEl), 0.75, 1e-12);
  EXPECT_NEAR(angle_of(up, NeedleEl), Row0Deg - 6, 1e-6);
  const json down = probe({set_action(token::RpmRight, 90), set_action(token::NozzleRight, 0.75), "update", "dt:1",
                           set_action(token::RpmRight, 0), "update"});
  EXPECT_NEAR(angle_of(down, NeedleEl), Row08Deg + (Row0Deg - Row08Deg) * 0.05 / 0.8 + 6, 1e-6);
  const json settled = probe({set_action(token::RpmRight, 0), "update", "dt:1", set_action(token::RpmRight, 90),
                              set_action(token::NozzleRight, 0.75), "update:60"});
  EXPECT_NEAR(angle_of(settled, NeedleEl), Row08Deg + (Row0Deg - Row08Deg) * 0.05 / 0.8, 1e-6);
}

// One look-up per update: the right engine's rpm.
TEST(NozzleRight, LooksUpTheRightEngineRpm) {
  EXPECT_EQ(probe({"update"}).at("lookups"), json({token::RpmRight}));
  EXPECT_EQ(probe({"update:3"}).at("lookups"), json({token::RpmRight})) << "during the last update only";
}

struct FailureCase {
  uint32_t key;
  bool zeroes;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, ZeroesTheDialOnlyUnderPowerLoss) {
  const FailureCase& c = GetParam();
  const json r = probe({set_action(token::RpmRight, 80), set_action(token::NozzleRight, 0.5),
                        "fail:" + std::to_string(c.key), "update"});
  for (int el : {BackgroundEl, FaceEl, NeedleEl}) EXPECT_TRUE(element(r, el).at("drawn").get<bool>()) << el;
  EXPECT_NEAR(value_of(r, NeedleEl), c.zeroes ? 0 : 0.5, 1e-12);
  if (c.zeroes) {
    EXPECT_LT(angle_diff(angle_of(r, NeedleEl), Row0Deg), 1e-6) << "at row 2, the upper left";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Failure,
                         testing::Values(FailureCase{frame::failure_key::PowerLost, true},
                                         FailureCase{frame::failure_key::AnnunciatorPower, false},
                                         FailureCase{frame::failure_key::FuelQuantitySensing, false}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return "key_" + std::to_string(info.param.key); });

TEST(NozzleRight, ShowsItsTooltipAndTakesNoClicks) {
  panel::ProbeSession s({.module = "nozzle_right"});
  s.run("update");
  for (auto [x, y] : {std::pair{0.0, 0.0}, {35.0, 35.0}, {71.9, 72.9}})
    EXPECT_EQ(s.gauge().help_id_at(x, y), frame::help_id::NozzlePosition) << x << "," << y;
  for (const char* a : {"click:35,35", "hold:10,10,2"}) s.run(a);
  EXPECT_TRUE(s.json().at("key_events").empty());
}

TEST(NozzleRight, StaysDefinedUnderHostileValues) {
  EXPECT_EQ(panel::test::expect_defined_under_hostile_values("nozzle_right", {frame::failure_key::PowerLost}),
            (std::vector<uint32_t>{token::NozzleRight, token::RpmRight}));
}

// The demonstration flight moves the dial: at its 0 until the right engine
// turns, open at idle (the needle there some forty seconds after the start,
// at 6 degrees a second), closing towards full power after take-off.
TEST(NozzleRight, MovesThroughTheDemonstrationFlight) {
  double still_max = -1, idle_min = 1e9, full_power_min = 1e9, angle_before_take_off = 0, angle_at_climb = 0;
  panel::test::fly_demo_flight("nozzle_right", 130, [&](double t, const std::vector<panel::ElementDisplay>& d) {
    const panel::ElementDisplay& needle = d[NeedleEl - 1];
    if (t > 1 && t < 33) still_max = std::max(still_max, needle.value);
    if (t > 60 && t < 88) idle_min = std::min(idle_min, needle.value);
    if (t < 88) angle_before_take_off = needle.angle_deg;
    if (t > 100) full_power_min = std::min(full_power_min, needle.value);
    angle_at_climb = needle.angle_deg;
  });
  EXPECT_EQ(still_max, 0);
  EXPECT_GT(idle_min, 0.7) << "open at idle";
  EXPECT_LT(full_power_min, 0.3) << "closing at full power";
  EXPECT_NEAR(angle_before_take_off, Row08Deg + (Row0Deg - Row08Deg) * 0.02 / 0.8, 2);
  EXPECT_GT(angle_at_climb, 200) << "round through the bottom towards nearly closed";
}

// ---- Bitmaps, as the host reads them from the file.

using panel::test::red, panel::test::green, panel::test::blue;
using panel::test::is_white;
// White ink at the dial's own size: a thin mark covers a pixel only in part.
bool is_light(uint32_t c) { return red(c) > 0x90 && green(c) > 0x90 && blue(c) > 0x90; }

// The brightest pixel within half a pixel across the ray from the pivot at `radius`.
// About the dial's centre, (35, 35) in the face bitmap.
uint32_t brightest_across(const panel::Bitmap& b, double angle_deg, double radius) {
  return panel::test::brightest_across(b, {35, 35}, angle_deg, radius);
}

TEST(NozzleRight, BitmapsHaveTheirSizesAndDepth) {
  const auto module = open_module();
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {0x1000, 72, 73, 24}, {0x1100, 72, 73, 24}, {0x1101, 38, 13, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
  for (uint32_t c : module->bitmap(0x1000)->pixels) ASSERT_EQ(c, 0u) << "the background draws nothing";
}

// A dark round face inside x 2 to 68, black outside; every tenth's tick where
// the needle points for it, the long index at the top, NOZZLE across the
// upper half and the blue and yellow label below the hub.
TEST(NozzleRight, FaceMarksStandWhereTheNeedlePoints) {
  const auto module = open_module();
  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x) {
      const double dx = x + 0.5 - 35, dy = y + 0.5 - 35;
      if (dx * dx + dy * dy > 34 * 34) {
        EXPECT_EQ(face.at(x, y), 0u) << x << "," << y;
      }
      if (dx * dx + dy * dy < 32 * 32) {
        EXPECT_NE(face.at(x, y), 0u) << x << "," << y;
      }
    }
  auto* n = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*n);
  for (int tenth = 0; tenth <= 8; ++tenth) {
    SCOPED_TRACE(tenth);
    EXPECT_TRUE(is_light(brightest_across(face, cal.angle_for(tenth / 10.0), 26.5)));
    EXPECT_FALSE(is_light(brightest_across(face, cal.angle_for(tenth / 10.0) + 5, 26.5)));
  }
  EXPECT_TRUE(is_light(brightest_across(face, 0, 23.5))) << "the long index at the top";
  EXPECT_FALSE(is_light(brightest_across(face, cal.angle_for(0.05), 26))) << "a short tick";
  EXPECT_TRUE(is_light(brightest_across(face, cal.angle_for(0.05), 28.5)));

  int legend = 0, blue_label = 0, yellow_label = 0;
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x) {
      const uint32_t c = face.at(x, y);
      if (y >= 14 && y < 30 && x >= 22 && x < 49 && is_light(c)) ++legend;
      if (y > 40 && y < 55 && x > 25 && x < 45) {
        if (blue(c) > 0x90 && red(c) < 0x50) ++blue_label;
        if (red(c) > 0xB0 && green(c) > 0x90 && blue(c) < 0x60) ++yellow_label;
      }
    }
  EXPECT_GT(legend, 30);
  EXPECT_GT(blue_label, 20);
  EXPECT_GT(yellow_label, 3);
  const uint32_t hub = face.at(35, 35);
  EXPECT_LT(red(hub), 0x50) << "dark hub";
}

TEST(NozzleRight, NeedleHasAGreyHubAndAWhitePointer) {
  const auto module = open_module();
  const panel::Bitmap& needle = *module->bitmap(0x1101);
  const uint32_t hub = needle.at(6, 6);
  EXPECT_GT(red(hub), 0x50);
  EXPECT_LT(red(hub), 0xC0) << "grey";
  for (int x = 18; x <= 34; ++x) {
    EXPECT_TRUE(is_white(needle.at(x, 5))) << x;
    EXPECT_TRUE(is_white(needle.at(x, 6))) << x;
  }
  for (int y = 0; y < needle.height; ++y)
    for (int x = 0; x < needle.width; ++x)
      if (x > 36 || (x > 17 && (y < 3 || y > 9))) {
        EXPECT_EQ(needle.at(x, y), 0u) << x << "," << y;
      }
  for (auto [x, y] : {std::pair{0, 12}, {37, 0}, {37, 12}, {20, 0}}) EXPECT_EQ(needle.at(x, y), 0u);
}

}  // namespace
