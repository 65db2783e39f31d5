// The barometric altimeter as the host runs it: the built module file
// loaded, installed and probed, its bitmaps read back from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "frame/failure_keys.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using namespace frame;
using nlohmann::json;
using panel::test::fail_action;
using panel::test::repair_action;
using panel::test::set_action;
using panel::test::set_text;

// Element numbers in tree order (a chain, each the child of the one before).
constexpr int BackgroundEl = 1, DialFaceEl = 2, TenThousandsEl = 3, ThousandsEl = 4, HundredsEl = 5, BaroEl = 6,
              NeedleEl = 7;
constexpr int DrumEls[] = {TenThousandsEl, ThousandsEl, HundredsEl};

constexpr uint32_t RaiseBaro = key_event::BaroUp, LowerBaro = key_event::BaroDown;

panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  panel::ProbeOptions o;
  o.module = "baro_altimeter";
  o.actions = actions;
  return o;
}

json probe(const std::vector<std::string>& actions) { return panel::run_probe(options(actions)); }

using panel::test::angle_diff;
using panel::test::element;
using panel::test::text_of;
using panel::test::value_of;

double drum_digit(const json& report, int index) { return element(report, index).at("y").get<double>(); }

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("baro_altimeter"); }

TEST(BaroAltimeter, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Vandor Altimeter");
  EXPECT_EQ(r.at("header_version"), 610);
  EXPECT_EQ(r.at("default_width_mm"), 40);
  EXPECT_EQ(r.at("size"), json({104, 104}));

  struct Row {
    const char* kind;
    int resource;  // -1: a string, which has no bitmap
  };
  static constexpr Row Chain[] = {{"static", 0x1000}, {"icon", 0x1006}, {"moving", 0x2000}, {"moving", 0x3000},
                                  {"moving", 0x4000}, {"string", -1},   {"needle", 0x1003}};
  ASSERT_EQ(r.at("elements").size(), std::size(Chain));
  const auto module = open_module();
  for (size_t i = 0; i < std::size(Chain); ++i) {
    SCOPED_TRACE(i + 1);
    const json& e = r.at("elements").at(i);
    EXPECT_EQ(e.at("parent"), int(i));
    EXPECT_EQ(e.at("kind"), Chain[i].kind);
    if (Chain[i].resource >= 0) {
      EXPECT_EQ(module->elements()[i].element->resource_id, Chain[i].resource);
      if (std::string(Chain[i].kind) == "static") {
        EXPECT_EQ(e.at("resource"), Chain[i].resource);
      }
    }
    EXPECT_TRUE(e.at("drawn").get<bool>());
  }
  // The dial face has one state, always shown.
  EXPECT_EQ(element(r, DialFaceEl).at("state"), 0);
}

TEST(BaroAltimeter, DeclaresElementFields) {
  const auto module = open_module();
  const auto& elements = module->elements();
  ASSERT_EQ(elements.size(), 7u);
  struct Row {
    int index;
    frame::Point position, pivot;
    uint32_t image_flags;
    bool freezes;  // under pitot icing and a blocked static port
  };
  static constexpr Row Rows[] = {
      {BackgroundEl, {0, 0}, {0, 0}, 0x1, false},     {DialFaceEl, {0, 0}, {0, 0}, 0x4003, false},
      {TenThousandsEl, {27, 42}, {0, 0}, 0x4003, true}, {ThousandsEl, {37, 42}, {0, 0}, 0x4003, true},
      {HundredsEl, {58, 44}, {0, 0}, 0x4003, true},   {BaroEl, {54, 57}, {0, 0}, 0x6, false},
      {NeedleEl, {53, 48}, {6, 6}, 0x4003, true},
  };
  for (const Row& row : Rows) {
    SCOPED_TRACE(row.index);
    const frame::ElementHeader* e = elements[size_t(row.index - 1)].element;
    EXPECT_EQ(e->position.x, row.position.x);
    EXPECT_EQ(e->position.y, row.position.y);
    EXPECT_EQ(e->pivot.x, row.pivot.x);
    EXPECT_EQ(e->pivot.y, row.pivot.y);
    EXPECT_EQ(e->image_flags, row.image_flags);
    if (row.freezes) {
      ASSERT_NE(e->failure_list, nullptr);
      EXPECT_EQ(e->failure_list[0].key, failure_key::PitotIcing);
      EXPECT_EQ(e->failure_list[0].action, frame::FailureAction::Freeze);
      EXPECT_EQ(e->failure_list[1].key, failure_key::StaticBlocked);
      EXPECT_EQ(e->failure_list[1].action, frame::FailureAction::Freeze);
      EXPECT_EQ(e->failure_list[2].key, 0u);
    } else {
      EXPECT_EQ(e->failure_list, nullptr);
    }
  }

  auto* face = reinterpret_cast<const frame::IconElement*>(elements[DialFaceEl - 1].element);
  EXPECT_EQ(face->state_count, 1u);
  EXPECT_EQ(face->variable.token, 0u);
  EXPECT_EQ(face->callback.element, nullptr);

  for (int index : DrumEls) {
    SCOPED_TRACE(index);
    auto* drum = reinterpret_cast<const frame::MovingImageElement*>(elements[size_t(index - 1)].element);
    EXPECT_EQ(drum->x.variable.token, 0u);
    EXPECT_EQ(drum->x.minimum, 0);
    EXPECT_EQ(drum->x.maximum, 0);
    EXPECT_EQ(drum->y.variable.token, token::Altitude);
    EXPECT_EQ(drum->y.minimum, 0);
    EXPECT_EQ(drum->y.maximum, 9);
  }

  auto* needle = reinterpret_cast<const frame::NeedleElement*>(elements[NeedleEl - 1].element);
  EXPECT_EQ(needle->variable.token, token::Altitude);
  EXPECT_EQ(needle->turning_rate, 0u);
  EXPECT_EQ(needle->turning_centre.x, 53);
  EXPECT_EQ(needle->turning_centre.y, 48);
  ASSERT_EQ(needle->calibration_rows, 2u);
  EXPECT_EQ(needle->calibration[0].value, 0);
  EXPECT_EQ(needle->calibration[0].x, 52);
  EXPECT_EQ(needle->calibration[0].y, 8);
  EXPECT_EQ(needle->calibration[1].value, 995);
  EXPECT_EQ(needle->calibration[1].x, 51);
  EXPECT_EQ(needle->calibration[1].y, 9);

  auto* baro = reinterpret_cast<const frame::StringElement*>(elements[BaroEl - 1].element);
  EXPECT_EQ(baro->header.resource_id, -1);
  EXPECT_EQ(baro->variables[0].token, token::BaroSetting);
  EXPECT_EQ(baro->variables[1].token, 0u);
  EXPECT_EQ(baro->variables[2].token, 0u);
  EXPECT_EQ(baro->box.width, 26);
  EXPECT_EQ(baro->box.height, 10);
  EXPECT_EQ(baro->foreground_rgb, 0xCA9835u);
  EXPECT_EQ(baro->background_rgb, 0x000000u);
  EXPECT_EQ(baro->highlight_rgb, 0xCA9835u);
  EXPECT_STREQ(baro->font_face, "Courier New");
  EXPECT_EQ(baro->font_weight, 400u);
  EXPECT_EQ(baro->font_charset, 1u);
  EXPECT_EQ(baro->draw_text_flags, 0x25u);
  EXPECT_EQ(baro->max_chars, 4u);
  EXPECT_EQ(baro->highlights, nullptr);
}

struct AltitudeCase {
  const char* feet;
  int ten_thousands, thousands, hundreds;
  double needle;
};

void PrintTo(const AltitudeCase& c, std::ostream* os) { *os << c.feet << " ft"; }

class AltitudeShown : public testing::TestWithParam<AltitudeCase> {};

// One update after the altitude is set: the update routine splits it before
// the elements read the remainders.
TEST_P(AltitudeShown, DrumsAndNeedle) {
  const AltitudeCase& c = GetParam();
  const json r = probe({set_text(token::Altitude, c.feet), "update"});
  EXPECT_EQ(drum_digit(r, TenThousandsEl), c.ten_thousands);
  EXPECT_EQ(drum_digit(r, ThousandsEl), c.thousands);
  EXPECT_EQ(drum_digit(r, HundredsEl), c.hundreds);
  EXPECT_EQ(value_of(r, NeedleEl), c.needle);
  for (int index : DrumEls) {
    const json& drum = element(r, index);
    EXPECT_EQ(drum.at("x"), 1.0) << index;
    EXPECT_EQ(drum.at("offset").at(0), 0) << "drums never move sideways";
  }
  EXPECT_EQ(r.at("lookups"), json({74}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AltitudeShown,
    testing::Values(AltitudeCase{"0", 0, 0, 0, 0}, AltitudeCase{"99", 0, 0, 0, 99}, AltitudeCase{"100", 0, 0, 1, 100},
                    AltitudeCase{"999", 0, 0, 9, 999}, AltitudeCase{"1000", 0, 1, 0, 0},
                    AltitudeCase{"2000", 0, 2, 0, 0}, AltitudeCase{"9999", 0, 9, 9, 999},
                    AltitudeCase{"10000", 1, 0, 0, 0}, AltitudeCase{"23456", 2, 3, 4, 456},
                    AltitudeCase{"99999", 9, 9, 9, 999}, AltitudeCase{"100000", 9, 0, 0, 0},
                    AltitudeCase{"123456", 9, 3, 4, 456},
                    // Truncated toward zero before it is split.
                    AltitudeCase{"1999.9", 0, 1, 9, 999}, AltitudeCase{"-0.9", 0, 0, 0, 0},
                    // A negative altitude is never reduced.
                    AltitudeCase{"-50", 0, 0, 0, -50}, AltitudeCase{"-1500", 0, 0, 0, -1500},
                    AltitudeCase{"-25000", 0, 0, 0, -25000},
                    // As a 32-bit integer the whole number keeps its low 32 bits in two's
                    // complement: 2^31 is -2^31 (never reduced), 2^32 is 0, 2^32 + 23456
                    // and 2^53 + 23456 are 23456, 1e12 is -727379968, -1e12 is 727379968.
                    AltitudeCase{"2147483647", 9, 3, 6, 647}, AltitudeCase{"2147483648", 0, 0, 0, -2147483648.0},
                    AltitudeCase{"4294967296", 0, 0, 0, 0}, AltitudeCase{"4294990752", 2, 3, 4, 456},
                    AltitudeCase{"9007199254740992", 0, 0, 0, 0}, AltitudeCase{"9007199254764448", 2, 3, 4, 456},
                    AltitudeCase{"1e12", 0, 0, 0, -727379968}, AltitudeCase{"-1e12", 9, 9, 9, 968},
                    AltitudeCase{"1e300", 0, 0, 0, 0},
                    // Not a finite number: no whole number, read as 0 feet.
                    AltitudeCase{"nan", 0, 0, 0, 0}, AltitudeCase{"inf", 0, 0, 0, 0}, AltitudeCase{"-inf", 0, 0, 0, 0}));

// The needle makes one clockwise turn per thousand feet, from straight up.
TEST(BaroAltimeter, NeedleTurnsOncePerThousandFeet) {
  struct Case {
    const char* feet;
    double angle_deg;
  };
  static constexpr Case Cases[] = {
      {"0", 358.57},   {"250", 88.64},  {"456", 162.86}, {"500", 178.71}, {"995", 357.06},
      // Past the last row the needle stays there; below the first, at the first.
      {"999", 357.06}, {"1000", 358.57}, {"23456", 162.86}, {"-50", 358.57},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.feet);
    const json r = probe({set_text(token::Altitude, c.feet), "update"});
    EXPECT_LT(angle_diff(element(r, NeedleEl).at("angle").get<double>(), c.angle_deg), 0.05);
  }
}

// The drums follow the altitude from one update to the next.
TEST(BaroAltimeter, FollowsTheAltitudeEveryUpdate) {
  panel::ProbeSession s(options());
  struct Step {
    const char* feet;
    int digits[3];
  };
  static constexpr Step Steps[] = {{"23456", {2, 3, 4}}, {"8760", {0, 8, 7}}, {"-100", {0, 0, 0}}, {"45678", {4, 5, 6}}};
  for (const Step& step : Steps) {
    SCOPED_TRACE(step.feet);
    s.run(set_text(token::Altitude, step.feet));
    s.run("update");
    const json r = s.json();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drum_digit(r, DrumEls[i]), step.digits[i]);
  }
}

struct BaroCase {
  const char* millibars;
  const char* text;
};

void PrintTo(const BaroCase& c, std::ostream* os) { *os << c.millibars << " mb"; }

class BaroShown : public testing::TestWithParam<BaroCase> {};

TEST_P(BaroShown, WholeMillibarsInFourPlaces) {
  const BaroCase& c = GetParam();
  const json r = probe({set_text(token::BaroSetting, c.millibars), "update"});
  EXPECT_EQ(text_of(r, BaroEl), c.text);
  EXPECT_LE(text_of(r, BaroEl).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, BaroShown,
                         testing::Values(BaroCase{"1013.9", "1013"}, BaroCase{"998", " 998"}, BaroCase{"0", "   0"},
                                         BaroCase{"-5.5", "  -5"}, BaroCase{"9999", "9999"},
                                         BaroCase{"-999", "-999"},
                                         // Beyond what the window holds: pinned at its ends.
                                         BaroCase{"10000", "9999"}, BaroCase{"-1000", "-999"},
                                         // The whole number as a 32-bit integer: its low 32 bits in two's
                                         // complement (2^31 is negative, 2^32 + 1013 and 2^53 + 998 keep
                                         // their small part, 1e300 is 0).
                                         BaroCase{"2147483647", "9999"}, BaroCase{"2147483648", "-999"},
                                         BaroCase{"4294968309", "1013"}, BaroCase{"9007199254741990", " 998"},
                                         BaroCase{"1e300", "   0"}, BaroCase{"-1e300", "   0"},
                                         // Not a finite number: no whole number, shown as 0.
                                         BaroCase{"nan", "   0"}, BaroCase{"inf", "   0"}, BaroCase{"-inf", "   0"}));

// Each half of the knob sends its key event with the value 1, once per
// click and again and again while held; nothing else sends anything.
TEST(BaroAltimeter, KnobSendsKeyEvents) {
  struct Case {
    const char* click;
    std::vector<uint32_t> events;
  };
  const Case cases[] = {
      {"click:5,88", {LowerBaro}},
      {"click:15,88", {RaiseBaro}},
      {"click:1,78", {LowerBaro}},
      {"click:9.9,97.9", {LowerBaro}},
      {"click:11,78", {RaiseBaro}},
      {"click:19.9,97.9", {RaiseBaro}},
      {"click:10.5,88", {}},  // between the halves
      {"click:0.5,88", {}},
      {"click:20,88", {}},
      {"click:5,77.9", {}},
      {"click:15,98", {}},
      {"click:53,48", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    const json r = probe({c.click, "update"});
    std::vector<uint32_t> sent;
    for (const json& e : r.at("key_events")) {
      sent.push_back(e.at("id").get<uint32_t>());
      EXPECT_EQ(e.at("value"), 1);
    }
    EXPECT_EQ(sent, c.events);
  }
}

TEST(BaroAltimeter, KnobRepeatsWhileHeld) {
  for (auto [hold, id] : {std::pair{"hold:5,88,1.5", LowerBaro}, std::pair{"hold:15,88,1.5", RaiseBaro}}) {
    SCOPED_TRACE(hold);
    const json r = probe({hold});
    EXPECT_GT(r.at("key_events").size(), 3u);
    for (const json& e : r.at("key_events")) {
      EXPECT_EQ(e.at("id"), id);
      EXPECT_EQ(e.at("value"), 1);
    }
  }
}

struct FailureCase {
  uint32_t key;
  bool frozen;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

// Pitot icing and a blocked static port freeze the drums and the needle; the bezel, the dial face and
// the barometric window keep going under every key.
TEST_P(Failure, FreezesOnlyWhatItLists) {
  const FailureCase& c = GetParam();
  panel::ProbeSession s(options());
  for (const std::string& a :
       std::vector<std::string>{set_action(token::Altitude, 23456), set_action(token::BaroSetting, 1013), "update"})
    s.run(a);
  s.run(fail_action(c.key));
  for (const std::string& a :
       std::vector<std::string>{set_action(token::Altitude, 7890), set_action(token::BaroSetting, 998), "update"})
    s.run(a);
  const json r = s.json();
  const int expected[3] = {c.frozen ? 2 : 0, c.frozen ? 3 : 7, c.frozen ? 4 : 8};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drum_digit(r, DrumEls[i]), expected[i]) << DrumEls[i];
  EXPECT_EQ(value_of(r, NeedleEl), c.frozen ? 456 : 890);
  EXPECT_EQ(text_of(r, BaroEl), " 998");
  EXPECT_EQ(element(r, DialFaceEl).at("state"), 0);
  for (int i = BackgroundEl; i <= NeedleEl; ++i) EXPECT_TRUE(element(r, i).at("drawn").get<bool>()) << i;

  s.run(repair_action(c.key));
  s.run("update");
  EXPECT_EQ(value_of(s.json(), NeedleEl), 890);
  EXPECT_EQ(drum_digit(s.json(), ThousandsEl), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Failure,
    testing::Values(FailureCase{failure_key::PitotIcing, true}, FailureCase{failure_key::StaticBlocked, true},
                    FailureCase{failure_key::FuelQuantitySensing, false}, FailureCase{failure_key::AirData, false},
                    FailureCase{failure_key::PowerLost, false}, FailureCase{failure_key::AnnunciatorPower, false}));

TEST(BaroAltimeter, LifecycleOwnsTheMouseAreas) {
  const auto module = open_module();
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);

  gauge.press(15, 88);
  gauge.release();
  EXPECT_TRUE(host.key_events().empty()) << "no click before install";

  gauge.install(7);
  EXPECT_EQ(gauge.service_log(), (std::vector<std::string>{"query", "install(7)", "mouse_list_install",
                                                          "mouse_list_register", "initialize"}));
  // Resolved in gauge pixels: the size handed over is the background's.
  static constexpr panel::test::ResolvedAreaCase Areas[] = {
      {0, 0, 104, 104, frame::Cursor::None, 0},
      {1, 78, 9, 20, frame::Cursor::DownArrow, 0x20200000},
      {11, 78, 9, 20, frame::Cursor::UpArrow, 0x20200000},
  };
  panel::test::expect_resolved_areas(gauge, Areas);

  gauge.press(15, 88);
  gauge.release();
  ASSERT_EQ(host.key_events().size(), 1u);

  // The update routine looks the altitude up, then forwards.
  host.state().variables.set(74, 23456);
  gauge.update();
  EXPECT_EQ(gauge.service_log().back(), "update");
  EXPECT_EQ(gauge.lookups(), (std::vector<uint32_t>{74}));
  EXPECT_EQ(gauge.display()[NeedleEl - 1].value, 456);

  gauge.kill();
  const std::vector<std::string>& log = gauge.service_log();
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"kill", "mouse_list_unregister"}));
  gauge.press(15, 88);
  gauge.release();
  EXPECT_EQ(host.key_events().size(), 1u) << "no click after kill";
}

TEST(BaroAltimeter, KillWithoutInstallIsForwarded) {
  const auto module = open_module();
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);
  gauge.kill();
  EXPECT_EQ(gauge.service_log(), (std::vector<std::string>{"kill", "mouse_list_unregister"}));
}

TEST(BaroAltimeter, BitmapSizes) {
  const auto module = open_module();
  static constexpr panel::test::BitmapSize Bitmaps[] = {
      {0x1000, 104, 104, 24}, {0x1006, 104, 104, 24}, {0x1003, 43, 12, 24}, {0x2000, 13, 130, 24},
      {0x3000, 13, 130, 24}, {0x4000, 23, 121, 24}, {0x2003, 13, 13, 24}, {0x3003, 13, 13, 24}, {0x4003, 23, 15, 24},
  };
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
  for (int32_t mask : {0x2003, 0x3003, 0x4003})
    for (uint32_t c : module->bitmap(mask)->pixels) ASSERT_EQ(c, 0x010101u) << mask;
}

bool is_amber(uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return r > 0x80 && r > b + 0x40 && g > b;
}

// The rows of a strip, seen through a window that shows rows [from, from + h),
// that carry amber ink, and the columns that do.
struct Ink {
  std::vector<bool> rows;
  int left = 1 << 20, right = -1;
};

Ink ink_in_window(const panel::Bitmap& strip, int from, int h) {
  Ink ink;
  ink.rows.assign(size_t(h), false);
  for (int y = from; y < from + h; ++y)
    for (int x = 0; x < strip.width; ++x)
      if (is_amber(strip.at(x, y))) {
        ink.rows[size_t(y - from)] = true;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

// For every digit, what the host slides under the window shows that digit's
// figure whole and centred, and no sliver of its neighbours: the strips'
// cells lie where the drums' travel puts them.
TEST(BaroAltimeter, DrumCellsSitInTheirWindows) {
  const auto module = open_module();
  struct Drum {
    int element;
    int32_t strip;
    int feet_per_digit;
    int visible_right;   // the thousands drum covers the ten-thousands window from x = 10
    int visible_bottom;  // the barometric window covers the hundreds window from y = 13
  };
  static constexpr Drum Drums[] = {{TenThousandsEl, 0x2000, 10000, 10, 13},
                                   {ThousandsEl, 0x3000, 1000, 13, 13},
                                   {HundredsEl, 0x4000, 100, 23, 13}};
  for (const Drum& drum : Drums) {
    const panel::Bitmap& strip = *module->bitmap(drum.strip);
    const panel::Bitmap& window = *module->bitmap(drum.strip + 3);
    for (int digit = 0; digit <= 9; ++digit) {
      SCOPED_TRACE(std::to_string(drum.strip) + " digit " + std::to_string(digit));
      const json r = probe({set_text(token::Altitude, std::to_string(digit * drum.feet_per_digit)), "update"});
      ASSERT_EQ(drum_digit(r, drum.element), digit);
      const int offset = element(r, drum.element).at("offset").at(1).get<int>();
      const Ink ink = ink_in_window(strip, offset, window.height);
      // One band of inked rows inside what can be seen of the window.
      int top = -1, bottom = -1, bands = 0;
      for (int y = 0; y < drum.visible_bottom; ++y) {
        if (!ink.rows[size_t(y)]) continue;
        if (y == 0 || !ink.rows[size_t(y - 1)]) ++bands;
        if (top < 0) top = y;
        bottom = y;
      }
      if (drum.strip == 0x2000 && digit == 0) {
        EXPECT_EQ(bands, 0) << "the ten-thousands drum is blank below 10000 ft";
        continue;
      }
      ASSERT_EQ(bands, 1);
      EXPECT_GE(top, 1);
      EXPECT_LE(bottom, drum.visible_bottom - 2);
      EXPECT_LE(std::abs((top + bottom) - (drum.visible_bottom - 1)), 1) << "centred in what shows";
      EXPECT_LT(ink.right, drum.visible_right);
      // A scaled drawing filters across the window's edge: the row above it
      // carries no ink of the figure before.
      if (offset > 0) {
        EXPECT_FALSE(ink_in_window(strip, offset - 1, 1).rows[0]);
      }
    }
  }
}

using panel::test::is_white;

// The numerals' ticks lie where the needle points for each hundred feet,
// on the background and on the luminous dial face alike.
TEST(BaroAltimeter, DialMarksWhereTheNeedlePoints) {
  const auto module = open_module();
  auto* needle = reinterpret_cast<const frame::NeedleElement*>(module->elements()[NeedleEl - 1].element);
  const panel::Calibration cal = panel::test::needle_calibration(*needle);
  for (int32_t id : {0x1000, 0x1006}) {
    const panel::Bitmap& dial = *module->bitmap(id);
    for (int hundred = 0; hundred <= 9; ++hundred) {
      SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(hundred * 100));
      const double a = cal.angle_for(hundred * 100.0) * M_PI / 180.0;
      bool white = false;
      for (double r = 38; r <= 40.5 && !white; r += 0.25)
        white = is_white(dial.at(int(std::floor(53 + r * std::sin(a))), int(std::floor(48 - r * std::cos(a)))));
      EXPECT_TRUE(white);
    }
  }
  // The face alone: its corners (the bezel's place) are key colour.
  const panel::Bitmap& face = *module->bitmap(0x1006);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{103, 0}, std::pair{0, 103}, std::pair{103, 103}, std::pair{10, 88}})
    EXPECT_EQ(face.at(x, y), 0u) << x << "," << y;
}

TEST(BaroAltimeter, NeedlePicture) {
  const auto module = open_module();
  const panel::Bitmap& needle = *module->bitmap(0x1003);
  const uint32_t hub = needle.at(6, 6);
  EXPECT_NE(hub, 0u);
  EXPECT_FALSE(is_white(hub)) << "grey hub";
  // The tip, wider than the shaft, straddles the line through the pivot.
  EXPECT_TRUE(is_white(needle.at(30, 5)));
  EXPECT_TRUE(is_white(needle.at(30, 6)));
  EXPECT_EQ(needle.at(42, 0), 0u);
  EXPECT_EQ(needle.at(42, 11), 0u);
}

}  // namespace
