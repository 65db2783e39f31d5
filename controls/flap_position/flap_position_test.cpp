// The flap position dial through its built module file, loaded and driven by
// the host: the three bands and where the needle shows them, its turning
// rate, the failure that zeroes it, its tooltip area, and the bitmaps read
// back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "flap_position_dial.h"
#include "frame/failure_keys.h"
#include "frame/help_ids.h"
#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::value_of;
namespace token = frame::token;
namespace failure_key = frame::failure_key;

// Element numbers in tree order: one chain.
constexpr int BackgroundEl = 1, DialEl = 2, NeedleEl = 3;

json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "flap_position", .actions = actions});
}
std::string set_flaps(double value) { return panel::test::set_action(int(token::Flaps), value); }

// The angle clockwise from straight up of the direction from the pivot
// (32, 32) towards (x, y), worked out here apart from the host's calibration.
double direction_deg(double x, double y) {
  const double a = std::atan2(x - 32, 32 - y) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}
const double UpDeg = direction_deg(30, 1);                                     // about 356.3
const double EightThousandDeg = direction_deg(64, 31);                         // about 88.2
const double DownDeg = direction_deg(34, 67);                                  // about 176.7
const double SixtyDeg = EightThousandDeg + (DownDeg - EightThousandDeg) * 1600 / 8384;  // about 105

// ---- Declarations ----

TEST(FlapPosition, ModuleFileChecksClean) {
  const std::string path = panel::resolve_module("flap_position", panel::default_module_dir());
  EXPECT_EQ(panel::ModuleFile::problems(path), std::vector<std::string>{});
}

TEST(FlapPosition, DeclaresTheGaugeAndItsChain) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Flap");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 66);
  EXPECT_EQ(r.at("size"), json::array({68, 70}));

  struct Row {
    const char* kind;
    int32_t resource;
    uint32_t image_flags;
    bool zeroed_by_power_loss;
  };
  const Row rows[] = {
      {"static", flap_position::Nothing, 0x1, false},
      {"static", flap_position::DialFace, 0x4003, true},
      {"needle", flap_position::Needle, 0x4003, true},
  };
  ASSERT_EQ(r.at("elements").size(), std::size(rows));
  const auto module = panel::test::open_shipped_module("flap_position");
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i + 1);
    const json& e = r.at("elements").at(i);
    EXPECT_EQ(e.at("parent"), int(i));
    EXPECT_EQ(e.at("kind"), rows[i].kind);
    const frame::ElementHeader* h = module->elements()[i].element;
    EXPECT_EQ(h->resource_id, rows[i].resource);
    EXPECT_EQ(h->image_flags, rows[i].image_flags);
    if (rows[i].zeroed_by_power_loss) {
      ASSERT_NE(h->failure_list, nullptr);
      EXPECT_EQ(h->failure_list[0].key, failure_key::PowerLost);
      EXPECT_EQ(h->failure_list[0].action, frame::FailureAction::Zero);
      EXPECT_EQ(h->failure_list[1].key, 0u);
    } else {
      EXPECT_EQ(h->failure_list, nullptr);
    }
  }

  auto* needle = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  EXPECT_EQ(needle->header.position.x, 32);
  EXPECT_EQ(needle->header.position.y, 32);
  EXPECT_EQ(needle->header.pivot.x, 6);
  EXPECT_EQ(needle->header.pivot.y, 6);
  EXPECT_EQ(needle->variable.token, token::Flaps);
  EXPECT_NE(needle->callback.element, nullptr);
  EXPECT_EQ(needle->turning_rate, 6u);
  struct CalRow {
    int32_t x, y;
    double value;
  };
  const CalRow cal[] = {{30, 1, 0}, {64, 31, 8000}, {34, 67, 16384}};
  ASSERT_EQ(needle->calibration_rows, std::size(cal));
  for (size_t i = 0; i < std::size(cal); ++i) {
    EXPECT_EQ(needle->calibration[i].x, cal[i].x) << i;
    EXPECT_EQ(needle->calibration[i].y, cal[i].y) << i;
    EXPECT_EQ(needle->calibration[i].value, cal[i].value) << i;
    EXPECT_EQ(needle->calibration[i].degrees, 0u) << i;
  }
}

// ---- The bands ----

struct BandCase {
  const char* name;
  double flaps;  // token 329
  double shown;  // 0 UP, 9600 the 60 mark, 16384 DOWN
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.flaps << " shows " << c.shown; }

class Band : public testing::TestWithParam<BandCase> {};

TEST_P(Band, ShowsTheFlapsAtOneOfThreePlaces) {
  const BandCase& c = GetParam();
  const json r = probe({set_flaps(c.flaps), "update"});
  EXPECT_EQ(value_of(r, NeedleEl), c.shown);
  const double expected_deg = c.shown == 0 ? UpDeg : c.shown == 9600 ? SixtyDeg : DownDeg;
  EXPECT_LT(angle_diff(angle_of(r, NeedleEl), expected_deg), 0.01) << angle_of(r, NeedleEl);
}

constexpr double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    FlapPosition, Band,
    testing::Values(BandCase{"Up", 0, 0}, BandCase{"FiveThousand", 5000, 0}, BandCase{"AtTheUpLimit", 7000, 0},
                    BandCase{"JustPastTheUpLimit", 7000.5, 9600}, BandCase{"EightThousand", 8000, 9600},
                    BandCase{"AtTheSixtyLimit", 10000, 9600}, BandCase{"JustPastTheSixtyLimit", 10000.5, 16384},
                    BandCase{"FullyExtended", 16384, 16384},
                    // Negative values show UP, values past the scale DOWN.
                    BandCase{"MinusOne", -1, 0}, BandCase{"HugeNegative", -1e300, 0},
                    BandCase{"MinusInfinity", -Inf, 0}, BandCase{"PastFullTravel", 20000, 16384},
                    BandCase{"Infinity", Inf, 16384},
                    // Choice: a NaN, failing both tests, shows DOWN, as the bands read.
                    BandCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 16384}),
    [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST(FlapPosition, TheSixtyMarkStandsAbout105DegreesClockwiseOfUp) {
  const json r = probe({set_flaps(9000), "update"});
  EXPECT_NEAR(angle_of(r, NeedleEl), 105, 0.5);
  EXPECT_NEAR(SixtyDeg, 105.1, 0.1);
  EXPECT_NEAR(angle_of(probe({set_flaps(0), "update"}), NeedleEl), 356.3, 0.1);
  EXPECT_NEAR(angle_of(probe({set_flaps(16384), "update"}), NeedleEl), 176.7, 0.1);
}

// ---- Turning rate ----

// After the first update the needle turns at 6 degrees a second, clockwise
// along its scale (never back across the bottom, the short way from UP to
// DOWN).
TEST(FlapPosition, TheNeedleTurnsSixDegreesASecondAlongItsScale) {
  panel::ProbeSession s({.module = "flap_position"});
  s.run("update");
  EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), UpDeg), 0.01) << "at once on the first update";
  s.run(set_flaps(16384));
  s.run("dt:1");
  double previous = UpDeg;
  const double travel = (DownDeg + 360) - UpDeg;  // about 180.4, clockwise through 90
  const int seconds = int(std::ceil(travel / 6));
  for (int t = 1; t <= seconds + 2; ++t) {
    s.run("update");
    const json r = s.json();
    EXPECT_EQ(value_of(r, NeedleEl), 16384);
    const double expected = std::fmod(UpDeg + std::min(6.0 * t, travel), 360);
    const double angle = angle_of(r, NeedleEl);
    EXPECT_LT(angle_diff(angle, expected), 0.01) << "after " << t << " s";
    EXPECT_GE(std::remainder(angle - previous, 360), 0) << "never anticlockwise, after " << t << " s";
    previous = angle;
  }
  // Back to the 60 mark, anticlockwise at the same rate.
  s.run(set_flaps(9000));
  s.run("update:2");
  EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), DownDeg - 12), 0.01);
}

// ---- Failures ----

TEST(FlapPosition, PowerLossShowsUp) {
  const std::string fail = "fail:" + std::to_string(failure_key::PowerLost);
  const json at_once = probe({set_flaps(16384), fail, "update"});
  EXPECT_EQ(value_of(at_once, NeedleEl), 0);
  EXPECT_LT(angle_diff(angle_of(at_once, NeedleEl), UpDeg), 0.01);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(element(at_once, i).at("drawn"), true) << i;

  // Failing while the flaps are down, the needle turns back towards UP at its rate.
  const json later = probe({set_flaps(16384), "update", "dt:1", fail, "update:2"});
  EXPECT_EQ(value_of(later, NeedleEl), 0);
  EXPECT_LT(angle_diff(angle_of(later, NeedleEl), DownDeg - 12), 0.01);

  for (uint32_t key : {failure_key::AnnunciatorPower, failure_key::PitotIcing, failure_key::AirData}) {
    const json r = probe({set_flaps(16384), "fail:" + std::to_string(key), "update"});
    EXPECT_EQ(value_of(r, NeedleEl), 16384) << key;
  }
}

// ---- Mouse ----

TEST(FlapPosition, TheDialShowsATooltipAndTakesNoClicks) {
  panel::ProbeSession s({.module = "flap_position"});
  s.run("update");
  const auto& areas = s.gauge().mouse().areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_FALSE(areas[0].child);
  EXPECT_EQ(areas[0].help_id, frame::help_id::None);
  const panel::ResolvedArea& dial = areas[1];
  EXPECT_FALSE(dial.child);
  EXPECT_DOUBLE_EQ(dial.x, 0);
  EXPECT_DOUBLE_EQ(dial.y, 0);
  EXPECT_DOUBLE_EQ(dial.width, 66);
  EXPECT_DOUBLE_EQ(dial.height, 70);
  EXPECT_EQ(dial.help_id, frame::help_id::FlapPosition);
  EXPECT_EQ(dial.cursor, frame::Cursor::None);
  EXPECT_TRUE(dial.inner.empty());
  EXPECT_TRUE(probe({"update", "click:32,32", "hold:10,10,1"}).at("key_events").empty());
}

// ---- The demonstration flight ----

// Take-off flaps at the 60 mark, up for the climb, the 60 mark and then DOWN
// for the approach, and up again after the landing; the needle comes to rest
// on each of its three places.
TEST(FlapPosition, TheDemoFlightShowsEveryBand) {
  panel::PanelSession session(panel::test::shipped_demo_flight_panel());
  const panel::PanelView::Placed* dial = &panel::test::placed_gauge(session, "flap_position");

  std::vector<double> shown;
  double resting_s[3] = {0, 0, 0};  // at UP, the 60 mark, DOWN
  const double places[3] = {UpDeg, SixtyDeg, DownDeg};
  const double dt = panel::DefaultUpdateInterval_s;
  while (session.scenario_time_s() < session.scenario()->duration_s - 1) {
    session.step(dt);
    const panel::ElementDisplay& needle = dial->gauge->display()[NeedleEl - 1];
    if (shown.empty() || shown.back() != needle.value) shown.push_back(needle.value);
    for (int i = 0; i < 3; ++i)
      if (angle_diff(needle.angle_deg, places[i]) < 0.01) resting_s[i] += dt;
  }
  EXPECT_EQ(shown, (std::vector<double>{0, 9600, 0, 9600, 16384, 9600, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_GT(resting_s[i], 20) << "resting at " << places[i];
}

// ---- Hostile values ----

TEST(FlapPosition, HostileValuesLeaveTheNeedleAtADefinedAngle) {
  const auto tokens = panel::test::expect_defined_under_hostile_values("flap_position", {failure_key::PowerLost});
  EXPECT_EQ(tokens, std::vector<uint32_t>{token::Flaps});
}

// ---- Bitmaps ----

using panel::test::is_white;

TEST(FlapPosition, BitmapSizes) {
  const auto m = panel::test::open_shipped_module("flap_position");
  const panel::test::BitmapSize bitmaps[] = {
      {flap_position::Nothing, 68, 70, 24}, {flap_position::DialFace, 66, 70, 24}, {flap_position::Needle, 38, 13, 24}};
  panel::test::expect_bitmap_sizes(*m, bitmaps);
  for (uint32_t p : m->bitmap(flap_position::Nothing)->pixels) ASSERT_EQ(p, 0u) << "the background shows nothing";
}

// A white mark on the rim wherever the needle stands for UP, the 60 mark and
// DOWN, and for the figures between, through the needle's own calibration.
TEST(FlapPosition, MarksStandWhereTheNeedlePoints) {
  const auto m = panel::test::open_shipped_module("flap_position");
  auto* needle = reinterpret_cast<const frame::NeedleElement*>(m->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*needle);
  const panel::Bitmap& face = *m->bitmap(flap_position::DialFace);
  auto white_at = [&](double angle_deg) {
    const double a = angle_deg * M_PI / 180;
    for (double r = 24; r <= 29; r += 0.25)
      if (is_white(face.at(int(std::floor(32 + r * std::sin(a))), int(std::floor(32 - r * std::cos(a)))))) return true;
    return false;
  };
  struct Mark {
    double value;
    double about_deg;  // where the dial's description puts it
  } marks[] = {{0, 0}, {3200, 35}, {6400, 70}, {9600, 105}, {12800, 140}, {16384, 175}};
  for (const Mark& mark : marks) {
    SCOPED_TRACE(mark.value);
    const double a = cal.angle_for(mark.value);
    EXPECT_LT(angle_diff(a, mark.about_deg), 4.5);
    EXPECT_TRUE(white_at(a));
    EXPECT_FALSE(white_at(a + 17)) << "marks stand apart";
  }
  EXPECT_LT(angle_diff(cal.angle_for(9600), SixtyDeg), 0.01);
  // The thick bar at the upper left of the rim.
  EXPECT_TRUE(white_at(320));
  // Black (nothing) outside the round face; the hub is dark.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{65, 0}, std::pair{0, 69}, std::pair{65, 69}, std::pair{32, 68}})
    EXPECT_EQ(face.at(x, y), 0u) << x << "," << y;
  const uint32_t hub = face.at(32, 32);
  EXPECT_NE(hub, 0u);
  EXPECT_LT((hub >> 16) & 0xFF, 0x50u);
}

TEST(FlapPosition, NeedlePicture) {
  const auto m = panel::test::open_shipped_module("flap_position");
  const panel::Bitmap& needle = *m->bitmap(flap_position::Needle);
  const uint32_t hub = needle.at(6, 6);
  EXPECT_NE(hub, 0u);
  EXPECT_FALSE(is_white(hub)) << "a grey hub";
  EXPECT_FALSE(is_white(needle.at(3, 3)));
  // A white pointer to the right along the pivot's line, nothing beside it.
  auto bright = [](uint32_t c) { return ((c >> 16) & 0xFF) > 0x90 && ((c >> 8) & 0xFF) > 0x90 && (c & 0xFF) > 0x90; };
  for (int x = 13; x <= 24; ++x) EXPECT_TRUE(is_white(needle.at(x, 5)) && is_white(needle.at(x, 6))) << x;
  for (int x = 25; x <= 33; ++x) EXPECT_TRUE(bright(needle.at(x, 5)) && bright(needle.at(x, 6))) << x;
  EXPECT_EQ(needle.at(30, 0), 0u);
  EXPECT_EQ(needle.at(30, 12), 0u);
  EXPECT_EQ(needle.at(37, 6), 0u);
}

}  // namespace
