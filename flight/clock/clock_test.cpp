// The clock as the host runs it: the built module file loaded, installed and
// probed, its bitmaps read back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "clock_tables.h"
#include "frame/module.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/test_names.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::value_of;
using namespace frame;

// Element numbers in tree order (a chain, each the child of the one before).
constexpr int BackgroundEl = 1, DialEl = 2, SecondEl = 3, MinuteEl = 4, HourEl = 5;
constexpr int HandEls[] = {SecondEl, MinuteEl, HourEl};

// Where the hands point, degrees clockwise from straight up.
constexpr double AtTwelve = 358.025;    // towards (33, 1)
constexpr double AtEleven = 326.821;    // towards (17, 4)
constexpr double AtFiftyNine = 351.573;  // towards (30, 3)

panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  return {.module = "clock", .actions = actions};
}

json probe(const std::vector<std::string>& actions) { return panel::run_probe(options(actions)); }

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("clock"); }

std::string set(uint32_t t, const std::string& v) { return panel::test::set_text(t, v); }

TEST(Clock, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Clock");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 68);
  EXPECT_EQ(r.at("size"), json({68, 66}));
  EXPECT_EQ(r.at("lookups"), json::array()) << "no callbacks, nothing looked up";

  const auto module = open_module();
  const auto& elements = module->elements();
  struct Row {
    const char* kind;
    int32_t resource;
    Point position, pivot;
    uint32_t token;  // needles
    uint32_t image_flags;
    bool empty_failure_list;  // a list holding only its end record; otherwise none
  };
  static constexpr Row Chain[] = {
      {"static", 0x1000, {0, 0}, {0, 0}, 0, 0x1, false},
      {"static", 0x1100, {0, 0}, {0, 0}, 0, 0x4003, true},
      {"needle", 0x1103, {34, 30}, {7, 6}, token::Second, 0x4003, true},
      {"needle", 0x1102, {34, 30}, {7, 6}, token::Minute, 0x4003, true},
      {"needle", 0x1101, {34, 30}, {7, 6}, token::Hour, 0x4003, true},
  };
  ASSERT_EQ(r.at("elements").size(), std::size(Chain));
  ASSERT_EQ(elements.size(), std::size(Chain));
  const FailureRecord* shared_list = elements[DialEl - 1].element->failure_list;
  for (size_t i = 0; i < std::size(Chain); ++i) {
    SCOPED_TRACE(i + 1);
    const Row& row = Chain[i];
    const json& e = r.at("elements").at(i);
    EXPECT_EQ(e.at("parent"), int(i));
    EXPECT_EQ(e.at("kind"), row.kind);
    EXPECT_TRUE(e.at("drawn").get<bool>());
    const ElementHeader* h = elements[i].element;
    EXPECT_EQ(h->resource_id, row.resource);
    EXPECT_EQ(h->position.x, row.position.x);
    EXPECT_EQ(h->position.y, row.position.y);
    EXPECT_EQ(h->pivot.x, row.pivot.x);
    EXPECT_EQ(h->pivot.y, row.pivot.y);
    EXPECT_EQ(h->image_flags, row.image_flags);
    if (row.empty_failure_list) {
      ASSERT_NE(h->failure_list, nullptr);
      EXPECT_EQ(h->failure_list, shared_list) << "the dial and the hands share one list";
      EXPECT_EQ(h->failure_list[0].key, 0u);
    } else {
      EXPECT_EQ(h->failure_list, nullptr);
    }
    if (h->kind == ElementKind::Needle) {
      auto* n = reinterpret_cast<const NeedleElement*>(h);
      EXPECT_EQ(n->variable.token, row.token);
      EXPECT_EQ(n->callback.element, nullptr);
      EXPECT_EQ(n->turning_rate, 6u);
    }
  }
  // Minute and second hands: identical rows, a table each.
  auto* second = reinterpret_cast<const NeedleElement*>(elements[SecondEl - 1].element);
  auto* minute = reinterpret_cast<const NeedleElement*>(elements[MinuteEl - 1].element);
  EXPECT_NE(second->calibration, minute->calibration);
  ASSERT_EQ(second->calibration_rows, minute->calibration_rows);
  for (uint32_t i = 0; i < second->calibration_rows; ++i) {
    EXPECT_EQ(second->calibration[i].x, minute->calibration[i].x);
    EXPECT_EQ(second->calibration[i].y, minute->calibration[i].y);
    EXPECT_EQ(second->calibration[i].value, minute->calibration[i].value);
  }
}

TEST(Clock, ShowsATooltipAndTakesNoClicks) {
  const auto module = open_module();
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);
  gauge.install(0);
  const auto& areas = gauge.mouse().areas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].help_id, 0u);
  EXPECT_FALSE(areas[1].child);
  EXPECT_DOUBLE_EQ(areas[1].x, 0);
  EXPECT_DOUBLE_EQ(areas[1].y, 0);
  EXPECT_DOUBLE_EQ(areas[1].width, 68);
  EXPECT_DOUBLE_EQ(areas[1].height, 66);
  for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{34.0, 30.0}, std::pair{67.9, 65.9}}) {
    EXPECT_EQ(gauge.help_id_at(x, y), help_id::Clock) << x << "," << y;
    EXPECT_EQ(gauge.cursor_at(x, y), Cursor::None);
  }
  const json r = probe({"click:34,30", "hold:10,10,2", "update"});
  EXPECT_TRUE(r.at("key_events").empty());
}

struct TimeCase {
  const char* hour;
  const char* minute;
  const char* second;
  double hour_deg, minute_deg, second_deg;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.hour << " h " << c.minute << " min " << c.second << " s"; }

// A value as it may stand in a test name: "-0.5" as "Minus0Point5".
using panel::test::test_name;

class TimeShown : public testing::TestWithParam<TimeCase> {};

// One update after install: the hands stand at the time at once.
TEST_P(TimeShown, HandsPointAtTheTime) {
  const TimeCase& c = GetParam();
  const json r = probe({set(token::Hour, c.hour), set(token::Minute, c.minute), set(token::Second, c.second), "update"});
  EXPECT_LT(angle_diff(angle_of(r, HourEl), c.hour_deg), 0.01) << angle_of(r, HourEl);
  EXPECT_LT(angle_diff(angle_of(r, MinuteEl), c.minute_deg), 0.01) << angle_of(r, MinuteEl);
  EXPECT_LT(angle_diff(angle_of(r, SecondEl), c.second_deg), 0.01) << angle_of(r, SecondEl);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeShown,
    testing::Values(
        TimeCase{"0", "0", "0", AtTwelve, AtTwelve, AtTwelve},
        // The 3 and the 6 on this dial: two degrees short of 90 and 180.
        TimeCase{"3", "15", "30", 87.697, 87.91, 177.795},
        TimeCase{"15", "15", "30", 87.697, 87.91, 177.795},  // hour 15 as 3
        TimeCase{"12", "0", "0", AtTwelve, AtTwelve, AtTwelve},
        TimeCase{"11", "45", "45", AtEleven, 267.68, 267.68},
        TimeCase{"23", "59", "59", AtEleven, AtFiftyNine, AtFiftyNine},
        TimeCase{"9.5", "30", "0", 281.986, 177.795, AtTwelve},
        // The time running on between the whole hour and minute.
        TimeCase{"11.5", "59.5", "0", 342.423, 354.799, AtTwelve},
        TimeCase{"23.5", "59.5", "0", 342.423, 354.799, AtTwelve},
        TimeCase{"23.99", "0", "0", 357.71, AtTwelve, AtTwelve},
        // Beyond the scales' ends: the end rows.
        TimeCase{"24", "60", "60", AtTwelve, AtTwelve, AtTwelve},
        TimeCase{"30", "75", "61", AtTwelve, AtTwelve, AtTwelve},
        TimeCase{"-1", "-5", "-0.5", AtTwelve, AtTwelve, AtTwelve},
        TimeCase{"nan", "inf", "-inf", AtTwelve, AtTwelve, AtTwelve},
        TimeCase{"1e300", "-1e300", "1e-9", AtTwelve, AtTwelve, AtTwelve}),
    [](const testing::TestParamInfo<TimeCase>& info) {
      return "Hour" + test_name(info.param.hour) + "Minute" + test_name(info.param.minute) + "Second" +
             test_name(info.param.second);
    });

struct TurnCase {
  const char* name;
  uint32_t token;
  int hand;
  const char* from;
  const char* to;
  double dt_s;
  std::vector<double> angles;  // after each update with the new value, dt_s apart
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurningRate : public testing::TestWithParam<TurnCase> {};

// At most 6 degrees per second of host time; across the 12 a hand goes the
// short way.
TEST_P(TurningRate, HandsTurnAtMostSixDegreesPerSecond) {
  const TurnCase& c = GetParam();
  panel::ProbeSession s(options());
  s.run("dt:" + std::to_string(c.dt_s));
  s.run(set(c.token, c.from));
  s.run("update");
  s.run(set(c.token, c.to));
  for (size_t i = 0; i < c.angles.size(); ++i) {
    SCOPED_TRACE(i);
    s.run("update");
    EXPECT_LT(angle_diff(angle_of(s.json(), c.hand), c.angles[i]), 0.01) << angle_of(s.json(), c.hand);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurningRate,
    testing::Values(
        // One second's step is 5.99 degrees, within the limit.
        TurnCase{"SecondStepsOneSecond", token::Second, SecondEl, "10", "11", 1, {63.94}},
        TurnCase{"SecondJumpsTenSeconds", token::Second, SecondEl, "10", "20", 1, {63.95, 69.95, 75.95}},
        // Across the 12 clockwise, 6.45 degrees: 6 in the first second.
        TurnCase{"SecondWrapsFrom59To0", token::Second, SecondEl, "59", "0", 1, {357.57, AtTwelve}},
        TurnCase{"MinuteWrapsFrom59To0", token::Minute, MinuteEl, "59", "0", 0.5, {354.57, 357.57, AtTwelve}},
        // Back from 0 to 59 is the short way too: anticlockwise.
        TurnCase{"MinuteBackFrom0To59", token::Minute, MinuteEl, "0", "59", 1, {352.03, AtFiftyNine}},
        // 31 degrees from the 11 to the 12.
        TurnCase{"HourWrapsFrom23To0", token::Hour, HourEl, "23", "0", 1, {332.82, 338.82, 344.82, 350.82, 356.82, AtTwelve}},
        TurnCase{"HourFrom11To12", token::Hour, HourEl, "11", "12", 2, {338.82, 350.82, AtTwelve}},
        // 12 hours on is the same place: the hand does not move.
        TurnCase{"HourFrom3To15", token::Hour, HourEl, "3", "15", 1, {87.70}},
        // Opposite sides: the short way is either way, 6 degrees per second.
        TurnCase{"MinuteFrom15To45", token::Minute, MinuteEl, "15", "45", 0.25, {89.41, 90.91, 92.41}}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// A second hand stepping once a second keeps up with the time all the way
// round, and never turns back.
TEST(Clock, SecondHandStepsOnceASecondAllTheWayRound) {
  const auto module = open_module();
  auto* needle = reinterpret_cast<const NeedleElement*>(module->elements()[SecondEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*needle);
  panel::ProbeSession s(options({}));
  s.run("dt:1");
  s.run("update");
  double previous = angle_of(s.json(), SecondEl);
  for (int step = 1; step <= 61; ++step) {
    const int second = step % 60;
    SCOPED_TRACE(second);
    s.run(set(token::Second, std::to_string(second)));
    s.run("update");
    const double angle = angle_of(s.json(), SecondEl);
    const double turned = std::remainder(angle - previous, 360.0);
    EXPECT_GT(turned, 5.9);
    EXPECT_LE(turned, 6.0 + 1e-9);
    if (second != 0) {
      EXPECT_LT(angle_diff(angle, panel::Calibration::wrap_deg(cal.angle_for(second))), 0.47)
          << "at most the 59-to-0 step's lag behind";
    }
    previous = angle;
  }
}

struct FailureCase {
  uint32_t key;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, ChangesNothing) {
  panel::ProbeSession s(options());
  for (const char* a : {"set:3=3", "set:4=15", "set:5=30", "update"}) s.run(a);
  s.run("fail:" + std::to_string(GetParam().key));
  for (const char* a : {"set:3=23", "set:4=59", "set:5=59", "dt:30", "update"}) s.run(a);
  const json r = s.json();
  for (int i = BackgroundEl; i <= HourEl; ++i) EXPECT_TRUE(element(r, i).at("drawn").get<bool>()) << i;
  EXPECT_EQ(value_of(r, HourEl), 23);
  EXPECT_EQ(value_of(r, MinuteEl), 59);
  EXPECT_EQ(value_of(r, SecondEl), 59);
  EXPECT_LT(angle_diff(angle_of(r, HourEl), AtEleven), 0.01);
  EXPECT_LT(angle_diff(angle_of(r, MinuteEl), AtFiftyNine), 0.01);
  EXPECT_LT(angle_diff(angle_of(r, SecondEl), AtFiftyNine), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Keys, Failure,
                         testing::Values(FailureCase{failure_key::PitotIcing}, FailureCase{failure_key::FuelQuantitySensing},
                                         FailureCase{failure_key::AirData}, FailureCase{failure_key::Adf},
                                         FailureCase{failure_key::Com}, FailureCase{failure_key::FuelFlowSensing},
                                         FailureCase{failure_key::NavDme}, FailureCase{failure_key::Transponder},
                                         FailureCase{failure_key::StaticBlocked}, FailureCase{failure_key::PowerLost},
                                         FailureCase{failure_key::AnnunciatorPower}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return "Key" + std::to_string(info.param.key);
                         });

TEST(Clock, HostileTimesLeaveEveryHandAtAFiniteAngle) {
  const auto tokens = panel::test::expect_defined_under_hostile_values(
      "clock", {failure_key::PitotIcing, failure_key::AirData, failure_key::PowerLost, failure_key::AnnunciatorPower});
  EXPECT_EQ(tokens, (std::vector<uint32_t>{token::Second, token::Minute, token::Hour}));
}

// ---- The bitmaps, read back from the module file.

using panel::test::red, panel::test::green, panel::test::blue;
int brightness(uint32_t c) { return std::max({red(c), green(c), blue(c)}); }

// The direction of a pixel's centre from the hands' centre.
double direction_of(int x, int y) {
  return panel::Calibration::wrap_deg(std::atan2(x + 0.5 - 34.0, -(y + 0.5 - 30.0)) * 180.0 / M_PI);
}
double radius_of(int x, int y) { return std::hypot(x + 0.5 - 34.0, y + 0.5 - 30.0); }

TEST(Clock, BitmapsHaveTheirSizesAndTheBackgroundShowsNothing) {
  const auto module = open_module();
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {0x1000, 68, 66, 24}, {0x1100, 68, 66, 24}, {0x1101, 38, 13, 24}, {0x1102, 38, 13, 24}, {0x1103, 38, 13, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
  for (uint32_t p : module->bitmap(0x1000)->pixels) ASSERT_EQ(p, 0u);
  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{67, 0}, std::pair{0, 65}, std::pair{67, 65}}) EXPECT_EQ(face.at(x, y), 0u);
  // Inside the bezel nothing is key colour: the face is dark, not black.
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x)
      if (radius_of(x, y) < 29) {
        ASSERT_NE(face.at(x, y), 0u) << x << "," << y;
      }
}

panel::Calibration calibration_of(const panel::ModuleFile& module, int hand) {
  auto* n = reinterpret_cast<const NeedleElement*>(module.elements()[size_t(hand - 1)].element);
  return panel::test::needle_calibration(*n);
}

// Every hour numeral is centred on the direction the hour hand takes at that
// hour (and at the hour 12 later).
TEST(Clock, HourNumeralsStandWhereTheHourHandPoints) {
  const auto module = open_module();
  const panel::Bitmap& face = *module->bitmap(0x1100);
  const panel::Calibration hours = calibration_of(*module, HourEl);
  for (int hour = 1; hour <= 12; ++hour) {
    SCOPED_TRACE(hour);
    const double hand = panel::Calibration::wrap_deg(hours.angle_for(hour));
    EXPECT_LT(angle_diff(hand, panel::Calibration::wrap_deg(hours.angle_for(hour + 12))), 1e-9);
    // The ink inside the minute ring, weighted by how far it stands out
    // from the face, within the sector between this hour's neighbours.
    double sum = 0, weight = 0;
    for (int y = 0; y < face.height; ++y)
      for (int x = 0; x < face.width; ++x) {
        const double off = std::remainder(direction_of(x, y) - hand, 360.0);
        if (std::abs(off) > 12 || radius_of(x, y) > 18) continue;
        const double w = std::max(0, brightness(face.at(x, y)) - 0x30);
        sum += w * off;
        weight += w;
      }
    EXPECT_GT(weight, 4 * 0xC0) << "a numeral in the hand's direction";
    if (weight > 0) {
      // Within a pixel at the numerals' radius, about 14.5 pixels (a glyph's
      // ink is not even about its box).
      EXPECT_LT(std::abs(sum / weight), 4.0) << "centred on it";
    }
  }
}

// A graduation on every minute where the minute hand points, dark face
// between them.
TEST(Clock, GraduationsStandWhereTheMinuteHandPoints) {
  const auto module = open_module();
  const panel::Bitmap& face = *module->bitmap(0x1100);
  const panel::Calibration minutes = calibration_of(*module, MinuteEl);
  auto brightest_along = [&](double value) {
    const double a = minutes.angle_for(value) * M_PI / 180.0;
    int best = 0;
    for (double r = 25.8; r <= 27.2; r += 0.2)
      best = std::max(best, brightness(face.at(int(std::floor(34 + r * std::sin(a))), int(std::floor(30 - r * std::cos(a))))));
    return best;
  };
  for (int minute = 0; minute < 60; ++minute) {
    SCOPED_TRACE(minute);
    EXPECT_GT(brightest_along(minute), 0x40);
    EXPECT_LT(brightest_along(minute + 0.5), brightest_along(minute));
  }
}

TEST(Clock, HandPictures) {
  const auto module = open_module();
  struct Row {
    int32_t id;
    int tip_x;  // the last column of ink: the pivot's 7 plus the pointer's length
  };
  static constexpr Row Hands[] = {{0x1101, 7 + 13}, {0x1102, 7 + 18}, {0x1103, 7 + 23}};
  const panel::Bitmap& hour = *module->bitmap(0x1101);
  for (const Row& row : Hands) {
    SCOPED_TRACE(row.id);
    const panel::Bitmap& hand = *module->bitmap(row.id);
    // The dark hub, the same on every hand.
    for (auto [x, y] : {std::pair{6, 5}, std::pair{7, 6}, std::pair{6, 6}, std::pair{7, 5}}) {
      EXPECT_NE(hand.at(x, y), 0u);
      EXPECT_LT(brightness(hand.at(x, y)), 0x60);
      EXPECT_EQ(hand.at(x, y), hour.at(x, y));
    }
    // A light grey pointer to the right of the hub, ending at its length.
    int last = -1;
    for (int x = 11; x < hand.width; ++x)
      if (brightness(hand.at(x, 5)) > 0x40 || brightness(hand.at(x, 6)) > 0x40) last = x;
    EXPECT_GE(last, row.tip_x - 2);
    EXPECT_LE(last, row.tip_x);
    const uint32_t mid = hand.at(12, 5);
    EXPECT_GT(brightness(mid), 0x60);
    EXPECT_LT(std::abs(red(mid) - blue(mid)), 0x10) << "grey";
    // Nothing above or below the pointer away from the hub.
    for (int x = 12; x < hand.width; ++x) {
      EXPECT_EQ(hand.at(x, 0), 0u);
      EXPECT_EQ(hand.at(x, 12), 0u);
    }
  }
  // The hour hand is the broadest, the minute hand finer.
  auto rows_inked = [&](int32_t id, int x) {
    const panel::Bitmap& hand = *module->bitmap(id);
    int n = 0;
    for (int y = 0; y < hand.height; ++y) n += hand.at(x, y) != 0;
    return n;
  };
  EXPECT_GT(rows_inked(0x1101, 14), rows_inked(0x1102, 14));
}

// The second hand narrows from two rows beside the hub to a one-pixel line:
// from column 15 to its tip every column holds one pixel of the hand's grey,
// in the pivot's row, and nothing above or below it.
TEST(Clock, SecondHandNarrowsToAOnePixelLine) {
  const auto module = open_module();
  const panel::Bitmap& hand = *module->bitmap(0x1103);
  const uint32_t grey = hand.at(clock_dial::SecondHandBroadTo, clock_dial::HandPivot.y);
  EXPECT_GT(brightness(grey), 0xC0);
  EXPECT_LT(std::abs(red(grey) - blue(grey)), 0x10) << "grey";
  const int tip = clock_dial::HandPivot.x + clock_dial::SecondHandLength;  // the first column past the line
  for (int x = clock_dial::SecondHandBroadTo; x < hand.width; ++x) {
    SCOPED_TRACE(x);
    for (int y = 0; y < hand.height; ++y) {
      if (y == clock_dial::HandPivot.y && x < tip) EXPECT_EQ(hand.at(x, y), grey) << "the line, at full grey";
      else EXPECT_EQ(hand.at(x, y), 0u) << "row " << y;
    }
  }
  // Nearer the hub, two whole rows, straddling the pivot.
  for (int x = 11; x < clock_dial::SecondHandBroadTo; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(hand.at(x, clock_dial::HandPivot.y - 1), grey);
    EXPECT_EQ(hand.at(x, clock_dial::HandPivot.y), grey);
    EXPECT_EQ(hand.at(x, clock_dial::HandPivot.y - 2), 0u);
    EXPECT_EQ(hand.at(x, clock_dial::HandPivot.y + 1), 0u);
  }
}

// At scale 1 no hour numeral touches a small numeral of the minute ring: the
// visible ink inside the graduations falls into pieces (8-connected), none of
// which reaches both in among the hour numerals (within 17 pixels of the
// centre) and out among the small numerals (beyond 19.5).
TEST(Clock, SmallNumeralsStandApartFromTheHourNumerals) {
  const auto module = open_module();
  const panel::Bitmap& face = *module->bitmap(0x1100);
  constexpr int Ink = 0x28;  // anything visibly lighter than the 0x14 face
  const int w = face.width, h = face.height;
  auto inked = [&](int x, int y) {
    const double r = radius_of(x, y);
    return r > 4.5 && r < 24.0 && brightness(face.at(x, y)) > Ink;
  };
  std::vector<int> piece(size_t(w * h), -1);
  int pieces = 0, hour_pieces = 0, small_pieces = 0;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (!inked(x0, y0) || piece[size_t(y0 * w + x0)] >= 0) continue;
      double nearest = 1e9, farthest = 0;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      piece[size_t(y0 * w + x0)] = pieces;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        nearest = std::min(nearest, radius_of(x, y));
        farthest = std::max(farthest, radius_of(x, y));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !inked(nx, ny) || piece[size_t(ny * w + nx)] >= 0) continue;
            piece[size_t(ny * w + nx)] = pieces;
            stack.push_back({nx, ny});
          }
      }
      EXPECT_FALSE(nearest < 17 && farthest > 19.5)
          << "a piece of ink from " << nearest << " to " << farthest << " pixels, from " << x0 << "," << y0;
      hour_pieces += nearest < 17;
      small_pieces += farthest > 19.5;
      ++pieces;
    }
  // The ink was seen: a piece or more for each numeral (the digits of "10",
  // "11" and "12" stand so close that each pair may make one piece).
  EXPECT_GE(hour_pieces, 9);
  EXPECT_GE(small_pieces, 12);
}

}  // namespace
