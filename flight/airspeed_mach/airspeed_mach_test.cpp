// The airspeed indicator as the host runs it: the built module file loaded,
// installed and probed, its bitmaps read back from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "airspeed_mach_tables.h"
#include "frame/failure_keys.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/picture.h"

namespace {

using namespace frame;
using namespace airspeed_mach;
using nlohmann::json;
using panel::test::fail_action;
using panel::test::repair_action;
using panel::test::set_action;
using panel::test::set_text;

// Element numbers in tree order.
constexpr int BackgroundEl = 1, MarkerEl = 2, NeedleEl = 3, MachEl = 4, AirspeedEl = 5, OverlayEl = 6;

// Points inside the two knob areas, on the gap between them, and beside them.
constexpr const char* ClickDown = "click:10,104";
constexpr const char* ClickUp = "click:21,104";

panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  panel::ProbeOptions o;
  o.module = "airspeed_mach";
  o.actions = actions;
  return o;
}

json probe(const std::vector<std::string>& actions) { return panel::run_probe(options(actions)); }

using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::text_of;
using panel::test::value_of;

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("airspeed_mach"); }

// The gauge as the host lists it.
TEST(AirspeedMach, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "vandorasi");
  EXPECT_EQ(r.at("header_version"), 610);
  EXPECT_EQ(r.at("default_width_mm"), DefaultWidthMm);
  EXPECT_EQ(r.at("size"), json({DialSize.width, DialSize.height}));

  struct Row {
    int parent;
    const char* kind;
    int resource;  // -1: a string, which has no bitmap
  };
  static constexpr Row Tree[] = {
      {0, "static", DialBitmap}, {1, "needle", SpeedMarkerBitmap}, {1, "needle", AirspeedNeedleBitmap},
      {1, "string", -1},         {1, "string", -1},                {1, "static", OverlayBitmap},
  };
  ASSERT_EQ(r.at("elements").size(), std::size(Tree));
  const auto module = open_module();
  for (size_t i = 0; i < std::size(Tree); ++i) {
    SCOPED_TRACE(i + 1);
    const json& e = r.at("elements").at(i);
    EXPECT_EQ(e.at("parent"), Tree[i].parent);
    EXPECT_EQ(e.at("kind"), Tree[i].kind);
    if (Tree[i].resource >= 0) {
      EXPECT_EQ(module->elements()[i].element->resource_id, Tree[i].resource);
      if (Tree[i].kind == std::string("static")) {
        EXPECT_EQ(e.at("resource"), Tree[i].resource);
      }
    }
    EXPECT_TRUE(e.at("drawn").get<bool>());
  }
}

// Both needles turn about the dial centre through the one scale, each at
// once to its value (no turning limit), whatever the step.
TEST(AirspeedMach, BothNeedlesJumpAlongTheScaleAboutTheDialCentre) {
  const auto rows = frame::calibration(AirspeedScale);
  const panel::Calibration scale(DialCentre, rows);
  panel::ProbeSession s(options());
  s.run("dt:0.01");
  for (double knots : {100.0, 700.0, 60.0, 400.0, 800.0, 0.0}) {
    SCOPED_TRACE(knots);
    s.run(set_action(token::Airspeed, knots));
    s.run("update");
    EXPECT_LT(angle_diff(angle_of(s.json(), NeedleEl), std::fmod(scale.angle_for(knots) + 360, 360)), 1e-6);
  }
  // The marker, stepped up from its start in one update, stands at once
  // where the scale puts its value.
  for (int i = 0; i < 10; ++i) s.run(ClickUp);
  s.run("update");
  const json r = s.json();
  EXPECT_LT(angle_diff(angle_of(r, MarkerEl), std::fmod(scale.angle_for(value_of(r, MarkerEl)) + 360, 360)), 1e-6);
}

// The two windows draw their amber text inside their boxes, as bright at
// night as by day; around them the dial shows.
TEST(AirspeedMach, WindowsDrawAmberTextInTheirBoxesBrightAtNight) {
  panel::ProbeSession s(options());
  for (const std::string& a :
       std::vector<std::string>{set_action(token::Airspeed, 250), set_action(token::Mach, 10200), "update"})
    s.run(a);
  const panel::test::Picture day = panel::test::draw_picture(s.module(), s.gauge().display(), 2);
  const panel::test::Picture night =
      panel::test::draw_picture(s.module(), s.gauge().display(), 2, panel::Lighting::Night);
  for (const frame::Point at : {MachWindowAt, AirspeedWindowAt}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    const panel::test::Rect box{double(at.x), double(at.y), double(WindowBox.width), double(WindowBox.height)};
    const panel::test::Ink ink = panel::test::ink_in(day, box, panel::test::ink_unlike(0x000000));
    ASSERT_GT(ink.weight, 10);
    EXPECT_GE(ink.left, box.x);
    EXPECT_LE(ink.right, box.x + box.width);
    EXPECT_GE(ink.top, box.y);
    EXPECT_LE(ink.bottom, box.y + box.height);
    // The strongest pixel is the amber, and the same at night.
    uint32_t strongest = 0;
    int sx = 0, sy = 0;
    for (int y = int(box.y * 2); y < int((box.y + box.height) * 2); ++y)
      for (int x = int(box.x * 2); x < int((box.x + box.width) * 2); ++x)
        if ((day.rgb(x, y) >> 16) > (strongest >> 16)) {
          strongest = day.rgb(x, y);
          sx = x;
          sy = y;
        }
    EXPECT_EQ(strongest, AmberRgb);
    EXPECT_EQ(night.rgb(sx, sy), AmberRgb) << "bright: not darkened at night";
  }
}

struct AirspeedCase {
  const char* airspeed;
  double needle_value;
  const char* window;
};

void PrintTo(const AirspeedCase& c, std::ostream* os) { *os << "airspeed " << c.airspeed; }

class AirspeedShown : public testing::TestWithParam<AirspeedCase> {};

// The needle stops at the end of the scale; the window shows what the airspeed token holds.
TEST_P(AirspeedShown, NeedleLimitedWindowRaw) {
  const AirspeedCase& c = GetParam();
  const json r = probe({set_text(token::Airspeed, c.airspeed), "update"});
  EXPECT_DOUBLE_EQ(value_of(r, NeedleEl), c.needle_value);
  EXPECT_EQ(text_of(r, AirspeedEl), c.window);
  EXPECT_LE(text_of(r, AirspeedEl).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, AirspeedShown,
                         testing::Values(AirspeedCase{"0", 0, "  0"}, AirspeedCase{"99.9", 99.9, " 99"},
                                         AirspeedCase{"-5", -5, " -5"}, AirspeedCase{"250", 250, "250"},
                                         AirspeedCase{"800", 800, "800"}, AirspeedCase{"800.5", 800, "800"},
                                         AirspeedCase{"950", 800, "950"}, AirspeedCase{"9999", 800, "9999"},
                                         // Beyond what the window holds: pinned at its ends.
                                         AirspeedCase{"10000", 800, "9999"}, AirspeedCase{"-999", -999, "-999"},
                                         AirspeedCase{"-1000", -1000, "-999"},
                                         // As a 32-bit integer the whole number keeps its low 32 bits in
                                         // two's complement: 2^31 is -2^31, 2^32 - 1 is -1, 2^32 + 250 and
                                         // 2^53 + 250 are 250, and 1e300, a multiple of 2^32, is 0.
                                         AirspeedCase{"2147483647", 800, "9999"}, AirspeedCase{"2147483648", 800, "-999"},
                                         AirspeedCase{"4294967295", 800, " -1"}, AirspeedCase{"4294967296", 800, "  0"},
                                         AirspeedCase{"4294967546", 800, "250"}, AirspeedCase{"-2147483649", -2147483649.0, "9999"},
                                         AirspeedCase{"9007199254740992", 800, "  0"},
                                         AirspeedCase{"9007199254741242", 800, "250"}, AirspeedCase{"1e300", 800, "  0"},
                                         AirspeedCase{"-1e300", -1e300, "  0"}));

// Not a finite number: no whole number, so the window reads 0.
TEST(AirspeedMach, WindowsReadZeroForValuesThatAreNotFiniteNumbers) {
  for (const char* value : {"inf", "-inf", "nan"}) {
    EXPECT_EQ(text_of(probe({set_text(token::Airspeed, value), "update"}), AirspeedEl), "  0") << value;
    EXPECT_EQ(text_of(probe({set_text(token::Mach, value), "update"}), MachEl), "0. 0") << value;
  }
}

// Angles read off the scale: 0 knots 8 degrees left of the top, 60 at the
// top, 800 at 344 degrees; past 800 the needle stays there.
TEST(AirspeedMach, NeedleFollowsTheScale) {
  struct Case {
    const char* airspeed;
    double angle_deg;
  };
  static constexpr Case Cases[] = {
      {"0", 351.9}, {"60", 358.7}, {"100", 40.3}, {"200", 140.4}, {"400", 229.4},
      {"700", 316.9}, {"800", 343.7}, {"800.5", 343.7}, {"950", 343.7},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.airspeed);
    const json r = probe({set_text(token::Airspeed, c.airspeed), "update"});
    EXPECT_LT(angle_diff(angle_of(r, NeedleEl), c.angle_deg), 0.15);
  }
}

struct MachCase {
  const char* units;
  const char* text;
};

void PrintTo(const MachCase& c, std::ostream* os) { *os << "Mach token = " << c.units; }

class MachShown : public testing::TestWithParam<MachCase> {};

TEST_P(MachShown, HundredthsBehindTheFixedPoint) {
  const MachCase& c = GetParam();
  const json r = probe({set_text(token::Mach, c.units), "update"});
  EXPECT_EQ(text_of(r, MachEl), c.text);
  EXPECT_LE(text_of(r, MachEl).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MachShown,
    testing::Values(MachCase{"0", "0. 0"}, MachCase{"203", "0. 0"}, MachCase{"204", "0. 1"}, MachCase{"1836", "0. 9"},
                    MachCase{"2040", "0.10"}, MachCase{"16320", "0.80"},
                    // 98.99 hundredths: the remainder is dropped.
                    MachCase{"20195", "0.98"}, MachCase{"20399", "0.99"},
                    // From Mach 1 the window reads the Mach number itself, pinned at 9.99.
                    MachCase{"20400", "1.00"}, MachCase{"21420", "1.05"}, MachCase{"203795", "9.98"}, MachCase{"203796", "9.99"},
                    MachCase{"204000", "9.99"},
                    // Below zero the window reads zero.
                    MachCase{"-1", "0. 0"}, MachCase{"-204", "0. 0"},
                    // The token as a 32-bit integer keeps its whole number's low 32 bits
                    // in two's complement: 2^31 is negative, 2^32 + 17340 and 2^53 +
                    // 17340 are 17340 (Mach 0.85), 1e300 is 0.
                    MachCase{"2147483647", "9.99"}, MachCase{"2147483648", "0. 0"}, MachCase{"4294967296", "0. 0"},
                    MachCase{"4294984636", "0.85"}, MachCase{"9007199254758332", "0.85"}, MachCase{"1e300", "0. 0"},
                    MachCase{"-1e300", "0. 0"}, MachCase{"nan", "0. 0"}));

// Probes a fresh load of the module, so the marker starts from 150.
double marker_after(std::vector<std::string> actions) {
  actions.push_back("update");
  return value_of(probe(actions), MarkerEl);
}

std::vector<std::string> repeat(const char* action, int n) { return std::vector<std::string>(size_t(n), action); }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(AirspeedMach, MarkerStepsAndLimits) {
  struct Case {
    const char* what;
    std::vector<std::string> actions;
    double marker;
  };
  const Case cases[] = {
      {"before any click", {}, 150},
      {"one up", {ClickUp}, 160},
      {"one down", {ClickDown}, 140},
      {"up to 250", repeat(ClickUp, 10), 250},
      {"250 raised", repeat(ClickUp, 11), 260},
      {"260 raised stays", repeat(ClickUp, 12), 260},
      {"down to 60", repeat(ClickDown, 9), 60},
      {"60 lowered", repeat(ClickDown, 10), 50},
      {"50 lowered stays", repeat(ClickDown, 11), 50},
      {"back from the top", repeat(ClickUp, 14) + repeat(ClickDown, 3), 230},
      {"back from the bottom", repeat(ClickDown, 14) + repeat(ClickUp, 2), 70},
      // The edges of the two areas, the gap between them, and beside them.
      {"down area corners", {"click:6,94", "click:15.9,113.9"}, 130},
      {"up area corners", {"click:17,94", "click:26.9,113.9"}, 170},
      {"gap between", {"click:16.5,104"}, 150},
      {"left of the knob", {"click:5.9,104"}, 150},
      {"right of the knob", {"click:27,104"}, 150},
      {"below the knob", {"click:10,114"}, 150},
      {"on the dial", {"click:60,56", "click:100,56"}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(marker_after(c.actions), c.marker);
  }
}

// The marker points where the airspeed needle would at the same speed.
TEST(AirspeedMach, MarkerOnTheAirspeedScale) {
  const json r = probe({ClickUp, ClickUp, ClickUp, set_action(token::Airspeed, 180), "update"});
  EXPECT_DOUBLE_EQ(value_of(r, MarkerEl), 180);
  EXPECT_LT(angle_diff(angle_of(r, MarkerEl), angle_of(r, NeedleEl)), 1e-9);
}

TEST(AirspeedMach, MarkerRepeatsWhileHeld) {
  // Held for a second the knob steps several times; held long it stops at
  // the limits.
  EXPECT_GT(marker_after({"hold:21,104,1"}), 170);
  EXPECT_LT(marker_after({"hold:10,104,1"}), 130);
  EXPECT_DOUBLE_EQ(marker_after({"hold:21,104,5"}), 260);
  EXPECT_DOUBLE_EQ(marker_after({"hold:10,104,5"}), 50);
}

// The setting belongs to the loaded module: every gauge of it shows the same.
TEST(AirspeedMach, MarkerSharedByInstances) {
  panel::ProbeSession first(options());
  panel::ProbeSession second(options());
  first.run(ClickUp);
  first.run(ClickUp);
  second.run("update");
  EXPECT_DOUBLE_EQ(value_of(second.json(), MarkerEl), 170);
  second.run(ClickDown);
  first.run("update");
  EXPECT_DOUBLE_EQ(value_of(first.json(), MarkerEl), 160);
}

struct FailureCase {
  uint32_t key;
  bool needle_frozen;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

// Pitot icing freezes the airspeed needle (and the background); the marker, the
// two windows and the overlay keep working under every key.
TEST_P(Failure, FreezesOnlyWhatItLists) {
  const FailureCase& c = GetParam();
  panel::ProbeSession s(options());
  for (const std::string& a :
       std::vector<std::string>{set_action(token::Airspeed, 250), set_action(token::Mach, 10200), "update"})
    s.run(a);
  s.run(fail_action(c.key));
  for (const std::string& a :
       std::vector<std::string>{set_action(token::Airspeed, 420), set_action(token::Mach, 18360), ClickUp, "update"})
    s.run(a);
  json r = s.json();
  EXPECT_DOUBLE_EQ(value_of(r, NeedleEl), c.needle_frozen ? 250 : 420);
  EXPECT_EQ(text_of(r, AirspeedEl), "420");
  EXPECT_EQ(text_of(r, MachEl), "0.90");
  EXPECT_DOUBLE_EQ(value_of(r, MarkerEl), 160);
  for (int i = BackgroundEl; i <= OverlayEl; ++i) EXPECT_TRUE(element(r, i).at("drawn").get<bool>()) << i;

  // Repaired, the needle catches up.
  s.run(repair_action(c.key));
  s.run("update");
  EXPECT_DOUBLE_EQ(value_of(s.json(), NeedleEl), 420);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Failure,
    testing::Values(FailureCase{failure_key::PitotIcing, true}, FailureCase{failure_key::StaticBlocked, false},
                    FailureCase{failure_key::FuelQuantitySensing, false}, FailureCase{failure_key::AirData, false},
                    FailureCase{failure_key::PowerLost, false}, FailureCase{failure_key::AnnunciatorPower, false}));

// The mouse areas are the module's own: installed with the background's size
// and registered after the element tree, unregistered after its kill.
TEST(AirspeedMach, LifecycleOwnsTheMouseAreas) {
  const auto module = open_module();
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);

  // Before install no click reaches the module.
  gauge.press(21, 104);
  gauge.release();
  EXPECT_FALSE(gauge.takes_clicks());

  gauge.install(7);
  EXPECT_EQ(gauge.service_log(), (std::vector<std::string>{"query", "install(7)", "mouse_list_install",
                                                          "mouse_list_register", "initialize"}));
  ASSERT_TRUE(gauge.takes_clicks());
  // Resolved in gauge pixels: the size handed over is the background's.
  static constexpr panel::test::ResolvedAreaCase Areas[] = {
      {0, 0, double(DialSize.width), double(DialSize.height), frame::Cursor::None, 0},
      {6, 94, 10, 20, frame::Cursor::DownArrow, 0x20200000},
      {17, 94, 10, 20, frame::Cursor::UpArrow, 0x20200000},
  };
  panel::test::expect_resolved_areas(gauge, Areas);

  gauge.update();
  EXPECT_DOUBLE_EQ(gauge.display()[MarkerEl - 1].value, 150);
  gauge.press(21, 104);
  gauge.release();
  gauge.update();
  EXPECT_DOUBLE_EQ(gauge.display()[MarkerEl - 1].value, 160);

  gauge.kill();
  const std::vector<std::string>& log = gauge.service_log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "kill");
  EXPECT_EQ(log.back(), "mouse_list_unregister");

  // After kill clicks are lost; the setting survives kill and install.
  gauge.press(21, 104);
  gauge.release();
  EXPECT_FALSE(gauge.takes_clicks());
  gauge.install();
  gauge.update();
  EXPECT_DOUBLE_EQ(gauge.display()[MarkerEl - 1].value, 160);
}

TEST(AirspeedMach, KillWithoutInstallIsForwarded) {
  const auto module = open_module();
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);
  gauge.kill();
  EXPECT_EQ(gauge.service_log(), (std::vector<std::string>{"kill", "mouse_list_unregister"}));
}

TEST(AirspeedMach, OnlyUpdateRoutineForwards) {
  panel::ProbeSession s(options());
  s.run("update");
  const auto& log = s.instance()->service_log();
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"update", "draw"}));
  EXPECT_TRUE(s.gauge().lookups().empty());
}

// Bitmaps, as the host reads them from the file.
TEST(AirspeedMach, BitmapSizes) {
  const auto module = open_module();
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {DialBitmap, DialSize.width, DialSize.height, 24}, {SpeedMarkerBitmap, 51, 9, 24}, {AirspeedNeedleBitmap, 48, 7, 24},
      {OverlayBitmap, DialSize.width, DialSize.height, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
}

using panel::test::is_white;

// The brightest pixel on the ray from the centre in the needle's direction
// for `value`, between two radii.
uint32_t brightest_on_ray(const panel::Bitmap& b, const panel::Calibration& cal, frame::Point centre, double value,
                          double r0, double r1) {
  const double a = cal.angle_for(value) * M_PI / 180.0;
  uint32_t best = 0;
  int best_sum = -1;
  for (double r = r0; r <= r1; r += 0.25) {
    // The dial's geometry is continuous: a point lies in the pixel below and right of it.
    const int x = int(std::floor(centre.x + r * std::sin(a)));
    const int y = int(std::floor(centre.y - r * std::cos(a)));
    const uint32_t c = b.at(x, y);
    const int sum = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
    if (sum > best_sum) best_sum = sum, best = c;
  }
  return best;
}

// Every numeral's major tick lies where the needle points for that value, and
// the red band lies past 700.
TEST(AirspeedMach, DialMarksWhereTheNeedlePoints) {
  const auto module = open_module();
  auto* needle = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*needle);
  const panel::Bitmap& dial = *module->bitmap(DialBitmap);
  for (double kt : {0, 100, 150, 200, 300, 400, 500, 600, 700}) {
    SCOPED_TRACE(kt);
    EXPECT_TRUE(is_white(brightest_on_ray(dial, cal, needle->header.position, kt, 39, 45)));
  }
  const uint32_t band = dial.at(int(std::floor(60 + 44.5 * std::sin(cal.angle_for(740) * M_PI / 180))),
                                int(std::floor(56 - 44.5 * std::cos(cal.angle_for(740) * M_PI / 180))));
  EXPECT_GT((band >> 16) & 0xFF, 0xB0u);
  EXPECT_LT((band >> 8) & 0xFF, 0x60u);
  // The knob areas lie on black.
  for (int y = 94; y < 114; ++y)
    for (int x = 6; x < 27; ++x) EXPECT_EQ(dial.at(x, y), 0u) << x << "," << y;
}

TEST(AirspeedMach, NeedleMarkerAndOverlayPictures) {
  const auto module = open_module();
  const panel::Bitmap& marker = *module->bitmap(SpeedMarkerBitmap);
  int shown = 0;
  for (int y = 0; y < marker.height; ++y)
    for (int x = 0; x < marker.width; ++x) {
      if (marker.at(x, y) == 0) continue;
      ++shown;
      EXPECT_GE(x, 44) << "the marker shows only its wedge on the rim";
      const uint32_t c = marker.at(x, y);
      EXPECT_GT((c >> 16) & 0xFF, (c >> 8) & 0xFF) << "pink";
    }
  EXPECT_GT(shown, 20);

  const panel::Bitmap& needle = *module->bitmap(AirspeedNeedleBitmap);
  const uint32_t hub = needle.at(3, 3);
  EXPECT_NE(hub, 0u);
  EXPECT_LT((hub >> 16) & 0xFF, 0x60u) << "dark hub";
  // The cream pointer straddles the line through the pivot (3, 3).
  for (int y : {2, 3}) {
    const uint32_t tip = needle.at(32, y);
    EXPECT_GT((tip >> 16) & 0xFF, 0xD0u) << "cream pointer";
    EXPECT_GT((tip >> 8) & 0xFF, 0xC0u);
  }

  const panel::Bitmap& overlay = *module->bitmap(OverlayBitmap);
  for (uint32_t c : overlay.pixels) ASSERT_EQ(c, 0u);
}

}  // namespace
