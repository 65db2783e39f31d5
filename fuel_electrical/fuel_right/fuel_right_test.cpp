// The right fuel quantity dial through its built module file, loaded and
// driven by the host: the needle's clamp and angles, its turning rate, the
// failures it lists, its tooltip, and its bitmaps read back from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/failure_keys.h"
#include "frame/help_ids.h"
#include "frame/tokens.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using nlohmann::json;
using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::value_of;
namespace token = frame::token;
namespace failure_key = frame::failure_key;

// Element numbers in tree order.
constexpr int BackgroundEl = 1, FaceEl = 2, NeedleEl = 3, OverlayEl = 4;

panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  return {.module = "fuel_right", .actions = actions};
}
json probe(const std::vector<std::string>& actions) { return panel::run_probe(options(actions)); }
std::string set_fuel(double v) { return panel::test::set_action(int(token::FuelRight), v); }

// The direction from the needle's pivot towards a point, clockwise from
// straight up: worked out here from the picture's geometry, not by the host.
double direction_deg(frame::Point p) {
  const double deg = std::atan2(double(p.x - 34), double(34 - p.y)) * 180 / M_PI;
  return deg < 0 ? deg + 360 : deg;
}

TEST(FuelRight, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "FuelQR");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 74);
  EXPECT_EQ(r.at("size"), json({74, 74}));

  struct Row {
    int parent;
    const char* kind;
    int32_t resource;
    frame::Point position, pivot;
    uint32_t image_flags;
    bool list_a;
  };
  static constexpr Row Tree[] = {
      {0, "static", 0x1000, {0, 0}, {0, 0}, 0x1, false},
      {1, "static", 0x1100, {0, 0}, {0, 0}, 0x4003, true},
      {2, "needle", 0x1101, {34, 34}, {6, 6}, 0x4003, true},
      {3, "static", 0x1102, {0, 0}, {0, 0}, 0x3, true},
  };
  ASSERT_EQ(r.at("elements").size(), std::size(Tree));
  const auto module = panel::test::open_shipped_module("fuel_right");
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  const frame::FailureRecord* list_a = module->elements()[FaceEl - 1].element->failure_list;
  ASSERT_NE(list_a, nullptr);
  EXPECT_EQ(list_a[0].key, failure_key::PowerLost);
  EXPECT_EQ(list_a[0].action, frame::FailureAction::Zero);
  EXPECT_EQ(list_a[1].key, failure_key::FuelQuantitySensing);
  EXPECT_EQ(list_a[1].action, frame::FailureAction::Zero);
  EXPECT_EQ(list_a[2].key, 0u);
  panel::test::expect_element_tree(r, *module, Tree);
  for (size_t i = 0; i < std::size(Tree); ++i) {
    SCOPED_TRACE(i + 1);
    const frame::ElementHeader* h = module->elements()[i].element;
    // One list shared by the face, the needle and the overlay.
    EXPECT_EQ(h->failure_list, Tree[i].list_a ? list_a : nullptr);
  }

  auto* needle = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  EXPECT_EQ(needle->variable.token, token::FuelRight);
  EXPECT_EQ(needle->turning_rate, 6u);
  static constexpr frame::CalibrationPoint Rows[] = {
      {0, {22, 67}}, {60, {3, 29}}, {150, {33, 10}}, {270, {67, 51}}, {300, {54, 65}},
  };
  ASSERT_EQ(needle->calibration_rows, std::size(Rows));
  for (size_t i = 0; i < std::size(Rows); ++i) {
    EXPECT_EQ(needle->calibration[i].value, Rows[i].value);
    EXPECT_EQ(needle->calibration[i].x, Rows[i].towards.x);
    EXPECT_EQ(needle->calibration[i].y, Rows[i].towards.y);
  }
}

// ---- The clamp ----

struct ClampCase {
  const char* name;
  double fuel;
  double shown;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class FuelShown : public testing::TestWithParam<ClampCase> {};

// The needle runs from 0 to 307; what the host delivered stays in the
// element's variable.
TEST_P(FuelShown, ClampedToTheNeedlesTravel) {
  const ClampCase& c = GetParam();
  panel::ProbeSession s(options());
  s.run(set_fuel(c.fuel));
  s.run("update");
  EXPECT_DOUBLE_EQ(value_of(s.json(), NeedleEl), c.shown);
  auto* needle = reinterpret_cast<const frame::NeedleElement*>(s.module().elements()[NeedleEl - 1].element);
  const double kept = needle->variable.value.number;
  if (std::isnan(c.fuel)) {
    EXPECT_TRUE(std::isnan(kept));
  } else {
    EXPECT_EQ(kept, c.fuel) << "the callback leaves the fetched value alone";
  }
}

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Table, FuelShown,
                         testing::Values(ClampCase{"Empty", 0, 0}, ClampCase{"Half", 150, 150},
                                         ClampCase{"Full", 300, 300}, ClampCase{"JustBelowTheStop", 306.9, 306.9},
                                         ClampCase{"AtTheStop", 307, 307}, ClampCase{"JustPastTheStop", 307.5, 307},
                                         ClampCase{"WellPastTheStop", 500, 307}, ClampCase{"Huge", 1e300, 307},
                                         ClampCase{"Infinite", Inf, 307}, ClampCase{"Negative", -20, 0},
                                         ClampCase{"JustBelowEmpty", -1e-9, 0}, ClampCase{"MinusInfinite", -Inf, 0},
                                         ClampCase{"NotANumber", NaN, 0}, ClampCase{"NegativeNotANumber", -NaN, 0}),
                         [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// ---- Angles ----

TEST(FuelRight, NeedlePointsAlongTheScale) {
  const double top = direction_deg({33, 10}), right = direction_deg({67, 51});
  struct Case {
    double fuel;
    double angle_deg;
  };
  const Case cases[] = {
      {0, direction_deg({22, 67})},   // lower left, about 200 degrees
      {60, direction_deg({3, 29})},   // left, about 279
      {150, top},                     // straight up, about 358
      {270, right},                   // right, below the centre, about 117
      {300, direction_deg({54, 65})},  // lower right, about 147
      // Halfway in angle between 150 and 270, turning clockwise over the top.
      {210, std::fmod(top + (right + 360 - top) / 2, 360)},
      // Past the last row the needle stays on it.
      {303, direction_deg({54, 65})},
      {307, direction_deg({54, 65})},
      {500, direction_deg({54, 65})},
      {-20, direction_deg({22, 67})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    EXPECT_LT(angle_diff(angle_of(probe({set_fuel(c.fuel), "update"}), NeedleEl), c.angle_deg), 1e-9);
  }
  EXPECT_NEAR(direction_deg({22, 67}), 200, 0.5);
  EXPECT_NEAR(direction_deg({54, 65}), 147, 0.5);
}

// Placed at once on the first update, the needle then turns at most 6
// degrees per second of host time.
TEST(FuelRight, NeedleTurnsAtSixDegreesPerSecond) {
  panel::ProbeSession s(options());
  for (const std::string& a : {set_fuel(150), std::string("update"), set_fuel(210), std::string("dt:0.5")}) s.run(a);
  const double start = angle_of(s.json(), NeedleEl);
  s.run("update");
  EXPECT_NEAR(angle_diff(angle_of(s.json(), NeedleEl), start), 3, 1e-9);
  s.run("update:40");
  EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), angle_of(probe({set_fuel(210), "update"}), NeedleEl)), 1e-9)
      << "arrived at 210";
}

// ---- Failures ----

struct FailureCase {
  uint32_t key;
  bool zeroes;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << "key " << c.key; }

std::vector<FailureCase> failure_cases() {
  std::vector<FailureCase> cases;
  for (uint32_t key : panel::test::failure_keys_to_try())
    cases.push_back({key, key == failure_key::PowerLost || key == failure_key::FuelQuantitySensing});
  return cases;
}

class FuelFailure : public testing::TestWithParam<FailureCase> {};

// Keys 20 and 2 bring the needle to the empty row whatever the tank holds;
// every element stays drawn, and no other key does anything.
TEST_P(FuelFailure, ZeroesOnlyUnderItsTwoKeys) {
  const FailureCase& c = GetParam();
  const json r = probe({set_fuel(240), "fail:" + std::to_string(c.key), "update"});
  EXPECT_DOUBLE_EQ(value_of(r, NeedleEl), c.zeroes ? 0 : 240);
  if (c.zeroes) {
    EXPECT_LT(angle_diff(angle_of(r, NeedleEl), direction_deg({22, 67})), 1e-9);
  }
  for (int i = BackgroundEl; i <= OverlayEl; ++i) EXPECT_TRUE(element(r, i).at("drawn").get<bool>()) << i;
}

INSTANTIATE_TEST_SUITE_P(Keys, FuelFailure, testing::ValuesIn(failure_cases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return "Key" + std::to_string(info.param.key);
                         });

// Failed while the needle stands elsewhere, it turns back to empty at its
// rate, and returns once repaired.
TEST(FuelRight, NeedleTurnsToEmptyUnderAFailureAndBackWhenRepaired) {
  panel::ProbeSession s(options());
  for (const char* a : {"set:303=150", "update", "fail:2", "dt:1", "update"}) s.run(a);
  const double top = direction_deg({33, 10});
  EXPECT_NEAR(angle_diff(angle_of(s.json(), NeedleEl), top), 6, 1e-9);
  s.run("update:30");
  EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), direction_deg({22, 67})), 1e-9);
  s.run("repair:2");
  s.run("update:30");
  EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), top), 1e-9);
}

// ---- Mouse ----

TEST(FuelRight, GivesItsTooltipAndTakesNoClicks) {
  panel::ProbeSession s(options());
  s.run("update");
  static constexpr panel::test::AreaCase Areas[] = {
      {0, 0, 74, 74, frame::Cursor::None, frame::help_id::None, 0, 0, false},
      {0, 0, 74, 74, frame::Cursor::None, frame::help_id::FuelQuantity, 0, 0, false},
  };
  panel::test::expect_areas(s.gauge(), Areas);
  EXPECT_EQ(s.gauge().help_id_at(1, 1), frame::help_id::FuelQuantity);
  EXPECT_EQ(s.gauge().help_id_at(73.9, 73.9), frame::help_id::FuelQuantity);
  for (const char* a : {"click:0,0", "click:37,37", "click:73,73", "hold:30,30,2"}) s.run(a);
  EXPECT_TRUE(s.json().at("key_events").empty());
  EXPECT_TRUE(s.json().at("mouse_functions").empty());
}

// ---- Bitmaps ----

int brightness(uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }
using panel::test::is_white;

TEST(FuelRight, BitmapsHaveTheirSizesAndTheEmptyOnesShowNothing) {
  const auto module = panel::test::open_shipped_module("fuel_right");
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {0x1000, 74, 74, 24}, {0x1100, 74, 74, 24}, {0x1101, 42, 13, 24}, {0x1102, 74, 74, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
  for (int32_t id : {0x1000, 0x1102})
    for (uint32_t p : module->bitmap(id)->pixels) ASSERT_EQ(p, 0u) << "bitmap " << id << " is all key colour";
}

TEST(FuelRight, TheFaceIsADarkDiscWithALightRimAndALargeR) {
  const auto module = panel::test::open_shipped_module("fuel_right");
  const panel::Bitmap& face = *module->bitmap(0x1100);
  // Pure black outside the circle: the corners, and beyond x 1 to 70 and rows 0 to 71.
  for (auto [x, y] : {std::pair{0, 0}, {73, 0}, {0, 73}, {73, 73}, {5, 5}, {68, 68}}) EXPECT_EQ(face.at(x, y), 0u) << x << "," << y;
  for (int y = 0; y < 74; ++y) {
    EXPECT_EQ(face.at(72, y), 0u) << y;
    EXPECT_EQ(face.at(73, y), 0u) << y;
  }
  for (int x = 0; x < 74; ++x) EXPECT_EQ(face.at(x, 73), 0u) << x;
  // The rim is light, brighter on the upper left than on the lower right.
  EXPECT_GT(brightness(face.at(12, 12)), 400);
  EXPECT_GT(brightness(face.at(12, 12)), brightness(face.at(61, 61)));
  // Inside the scale the face is dark except for its lettering; the R in the
  // middle is white.
  EXPECT_LT(brightness(face.at(50, 60)), 150);
  int white_in_r = 0;
  for (int y = 29; y <= 38; ++y)
    for (int x = 32; x <= 39; ++x) white_in_r += is_white(face.at(x, y));
  EXPECT_GT(white_in_r, 20);
}

// The brightest pixel on the ray from the pivot in the needle's direction
// for `value`, between two radii.
uint32_t brightest_on_ray(const panel::Bitmap& b, const panel::Calibration& cal, double value, double r0, double r1) {
  const double a = cal.angle_for(value) * M_PI / 180.0;
  uint32_t best = 0;
  for (double r = r0; r <= r1; r += 0.25) {
    const uint32_t c = b.at(int(std::floor(34 + r * std::sin(a))), int(std::floor(34 - r * std::cos(a))));
    if (brightness(c) > brightness(best)) best = c;
  }
  return best;
}

// Every long tick lies where the needle points for its figure, and between
// the ticks the rim's inside is dark.
TEST(FuelRight, TicksLieWhereTheNeedlePoints) {
  const auto module = panel::test::open_shipped_module("fuel_right");
  auto* needle = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*needle);
  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (double v = 0; v <= 300; v += 50) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(is_white(brightest_on_ray(face, cal, v, 25.5, 29)));
  }
  // Below the dial, between the ends of the scale, there are no ticks.
  for (double deg = 160; deg <= 190; deg += 5) {
    const double a = deg * M_PI / 180;
    EXPECT_LT(brightness(face.at(int(34 + 27 * std::sin(a)), int(34 - 27 * std::cos(a)))), 200) << deg;
  }
}

TEST(FuelRight, TheNeedleIsARingHubAndAWhitePointer) {
  const auto module = panel::test::open_shipped_module("fuel_right");
  const panel::Bitmap& n = *module->bitmap(0x1101);
  // The pivot itself lies in the ring's hole, so the R shows through.
  EXPECT_EQ(n.at(6, 6), 0u);
  EXPECT_EQ(n.at(5, 5), 0u);
  for (auto [x, y] : {std::pair{1, 6}, {11, 6}, {6, 1}, {6, 11}}) EXPECT_NE(n.at(x, y), 0u) << "ring at " << x << "," << y;
  // The pointer: white from x 14 to 35 over rows 4 to 7, and nothing beyond.
  for (int x = 14; x <= 33; ++x)
    for (int y = 4; y <= 7; ++y) EXPECT_TRUE(is_white(n.at(x, y))) << x << "," << y;
  for (int y = 0; y < n.height; ++y)
    for (int x = 37; x < n.width; ++x) EXPECT_EQ(n.at(x, y), 0u) << x << "," << y;
  for (int x = 13; x < n.width; ++x) {
    EXPECT_EQ(n.at(x, 2), 0u) << x;
    EXPECT_EQ(n.at(x, 9), 0u) << x;
  }
}

}  // namespace
