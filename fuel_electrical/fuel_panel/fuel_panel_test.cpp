// The fuel management panel through its built module file, loaded and driven
// by the host: the three click columns and the gaps between them at every
// boundary pixel, the marker's states, the failures it lists, and the
// pictures read back from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/failure_keys.h"
#include "frame/help_ids.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/icon_values.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::event_ids;
using panel::test::state_of;
namespace token = frame::token;
namespace key_event = frame::key_event;
namespace failure_key = frame::failure_key;

constexpr int BackgroundEl = 1, MarkerEl = 2;
constexpr uint32_t PatchRgb = 0xB55239;

panel::ProbeOptions options(const std::vector<std::string>& actions = {}, bool systems = false) {
  return {.module = "fuel_panel", .systems = systems, .actions = actions};
}
json probe(const std::vector<std::string>& actions, bool systems = false) {
  return panel::run_probe(options(actions, systems));
}
std::string set_marker(double v) { return panel::test::set_action(int(token::Crossfeed), v); }
std::string click(double x, double y) { return panel::test::click_action(x, y); }

TEST(FuelPanel, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "FuelManagement");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 112);
  EXPECT_EQ(r.at("size"), json({112, 78}));
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("parent"), 0);
  EXPECT_EQ(element(r, BackgroundEl).at("resource"), 0x1000);
  EXPECT_EQ(element(r, MarkerEl).at("parent"), BackgroundEl);
  EXPECT_EQ(element(r, MarkerEl).at("kind"), "icon");

  const auto module = panel::test::open_shipped_module("fuel_panel");
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  const frame::ElementHeader* background = module->elements()[BackgroundEl - 1].element;
  EXPECT_EQ(background->image_flags, 0x1u);
  EXPECT_EQ(background->failure_list, nullptr);
  auto* marker = reinterpret_cast<const frame::IconElement*>(module->elements()[MarkerEl - 1].element);
  // State 0 is the background bitmap itself.
  EXPECT_EQ(marker->header.resource_id, 0x1000);
  EXPECT_EQ(marker->header.image_flags, 0x3u);
  EXPECT_EQ(marker->state_count, 3u);
  EXPECT_EQ(marker->switch_mode, 3u);
  EXPECT_EQ(marker->variable.token, token::Crossfeed);
  EXPECT_EQ(marker->callback.element, nullptr);
  const frame::FailureRecord* f = marker->header.failure_list;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[0].key, failure_key::PowerLost);
  EXPECT_EQ(f[0].action, frame::FailureAction::NoDraw);
  EXPECT_EQ(f[1].key, failure_key::AnnunciatorPower);
  EXPECT_EQ(f[1].action, frame::FailureAction::NoDraw);
  EXPECT_EQ(f[2].key, 0u);
}

// ---- The marker ----

struct MarkerCase {
  const char* name;
  double value;
  int state;  // -1: no bitmap over the background, which is the plain panel
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerShown : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerShown, AsTheHostDeliversIt) {
  const json r = probe({set_marker(GetParam().value), "update"});
  EXPECT_EQ(state_of(r, MarkerEl), GetParam().state);
  EXPECT_TRUE(element(r, MarkerEl).at("drawn").get<bool>());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkerShown,
    testing::Values(MarkerCase{"Off", 0, 0}, MarkerCase{"FromTheLeft", 1, 1}, MarkerCase{"FromTheRight", 2, 2},
                    MarkerCase{"Three", 3, -1}, MarkerCase{"MinusOne", -1, -1}, MarkerCase{"JustBelowOne", 0.99, -1},
                    MarkerCase{"OneAndAHalf", 1.5, -1}, MarkerCase{"TwoAndAHalf", 2.5, -1}, MarkerCase{"Huge", 1e300, -1},
                    MarkerCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), -1}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// A value that equals no index of the marker's three states shows no state,
// however near a whole number it is or however many low bits it shares with one.
class MarkerAsItIs : public testing::TestWithParam<panel::test::AsIsIconValue> {};

TEST_P(MarkerAsItIs, ShowsTheStateWhoseIndexEqualsTheValue) {
  const json r = probe({set_marker(GetParam().value), "update"});
  EXPECT_EQ(state_of(r, MarkerEl), panel::test::as_is_state(GetParam(), 3));
}

INSTANTIATE_TEST_SUITE_P(Values, MarkerAsItIs, testing::ValuesIn(panel::test::as_is_icon_values()), panel::test::as_is_name);

struct FailureCase {
  uint32_t key;
  bool hides_marker;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << "key " << c.key; }

std::vector<FailureCase> failure_cases() {
  std::vector<FailureCase> cases;
  for (uint32_t key : panel::test::failure_keys_to_try())
    cases.push_back({key, key == failure_key::PowerLost || key == failure_key::AnnunciatorPower});
  return cases;
}

class PanelFailure : public testing::TestWithParam<FailureCase> {};

// Keys 20 and 21 hide the marker, leaving the plain panel; no other key does
// anything, and the columns send their events under every key.
TEST_P(PanelFailure, HidesOnlyTheMarkerUnderItsTwoKeys) {
  const FailureCase& c = GetParam();
  const json r = probe({set_marker(2), "fail:" + std::to_string(c.key), "update", click(10, 40), click(55, 40), click(100, 40)});
  EXPECT_TRUE(element(r, BackgroundEl).at("drawn").get<bool>());
  EXPECT_EQ(element(r, MarkerEl).at("drawn").get<bool>(), !c.hides_marker);
  EXPECT_EQ(event_ids(r),
            (std::vector<uint32_t>{key_event::FuelSelectLeft, key_event::CrossfeedKnob, key_event::FuelSelectRight}));
}

INSTANTIATE_TEST_SUITE_P(Keys, PanelFailure, testing::ValuesIn(failure_cases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return "Key" + std::to_string(info.param.key);
                         });

// ---- The columns ----

TEST(FuelPanel, DeclaresThreeColumnsInItsOrder) {
  panel::ProbeSession s(options());
  s.run("update");
  using frame::Cursor;
  constexpr uint32_t Click = frame::MouseFlags::LeftClick;
  static constexpr panel::test::AreaCase Areas[] = {
      {0, 0, 112, 78, Cursor::None, frame::help_id::None, 0, 0, false},
      {0, 0, 112, 78, Cursor::None, frame::help_id::FuelManagement, 0, 0, false},
      {0, 0, 37, 78, Cursor::Hand, 0, Click, key_event::FuelSelectLeft, false},
      {44, 0, 23, 78, Cursor::Hand, 0, Click, key_event::CrossfeedKnob, false},
      {79, 0, 33, 78, Cursor::Hand, 0, Click, key_event::FuelSelectRight, false},
  };
  panel::test::expect_areas(s.gauge(), Areas);
  // The gaps show the panel's tooltip and the normal pointer.
  for (double x : {40.0, 70.0}) {
    EXPECT_EQ(s.gauge().help_id_at(x, 30), frame::help_id::FuelManagement);
    EXPECT_EQ(s.gauge().cursor_at(x, 30), Cursor::None);
  }
  EXPECT_EQ(s.gauge().cursor_at(20, 30), Cursor::Hand);
}

// What a click at x sends, whatever its height.
uint32_t event_for_column(double x) {
  if (x < 0) return 0;
  if (x < 37) return key_event::FuelSelectLeft;
  if (x < 44) return 0;  // x 37 to 43 take no clicks
  if (x < 67) return key_event::CrossfeedKnob;
  if (x < 79) return 0;  // x 67 to 78 take no clicks
  if (x < 112) return key_event::FuelSelectRight;
  return 0;
}

// Every pixel column across the gauge, at its top, middle and bottom rows,
// and at the edges of each boundary pixel: one event per click, value 0.
TEST(FuelPanel, EachColumnSendsItsEventOncePerClickAndTheGapsNothing) {
  std::vector<double> xs;
  for (int x = 0; x < 112; ++x) xs.push_back(x);
  for (double x : {36.99, 43.99, 66.99, 78.99, 111.99, 112.0, -0.01}) xs.push_back(x);
  for (double y : {0.0, 39.0, 77.0, 77.99}) {
    SCOPED_TRACE("row " + std::to_string(y));
    panel::ProbeSession s(options());
    std::vector<uint32_t> expected;
    for (double x : xs) {
      s.run(click(x, y));
      if (event_for_column(x) != 0) expected.push_back(event_for_column(x));
    }
    EXPECT_EQ(event_ids(s.json()), expected);
  }
  EXPECT_TRUE(probe({click(10, 78), click(55, -0.01)}).at("key_events").empty()) << "below and above the gauge";
}

TEST(FuelPanel, HoldingAColumnSendsItsEventOnce) {
  EXPECT_EQ(event_ids(probe({"hold:55,40,3"})), std::vector<uint32_t>{key_event::CrossfeedKnob});
}

// With the aircraft answering, the marker shows the tank the events select
// from the next update on.
TEST(FuelPanel, TheAircraftAnswersTheColumnsThroughTheMarker) {
  struct Case {
    const char* what;
    std::vector<std::string> clicks;
    int state;
  };
  const Case cases[] = {
      {"nothing clicked", {}, 0},
      {"left tank", {click(10, 40)}, 1},
      {"left tank, back to off", {click(10, 40), click(10, 40)}, 0},
      {"right tank", {click(100, 40)}, 2},
      {"crossfeed once", {click(55, 40)}, 1},
      {"crossfeed twice", {click(55, 40), click(55, 40)}, 2},
      {"crossfeed round", {click(55, 40), click(55, 40), click(55, 40)}, 0},
      {"a gap", {click(40, 40), click(70, 40)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> actions = {"update"};
    actions.insert(actions.end(), c.clicks.begin(), c.clicks.end());
    panel::ProbeSession s(options(actions, true));
    s.run_all();
    if (!c.clicks.empty()) {
      EXPECT_EQ(state_of(s.json(), MarkerEl), 0) << "no change before the next update";
    }
    s.run("update");
    EXPECT_EQ(state_of(s.json(), MarkerEl), c.state);
  }
}

// ---- Pictures ----

struct PatchCase {
  int32_t id;
  frame::Box box;
  int pixels;
};

TEST(FuelPanel, EachStateIsThePanelWithOneFlatPatch) {
  const auto module = panel::test::open_shipped_module("fuel_panel");
  ASSERT_EQ(module->bitmaps().size(), 3u);
  const panel::Bitmap* background = module->bitmap(0x1000);
  ASSERT_NE(background, nullptr);
  for (int32_t id : {0x1000, 0x1001, 0x1002}) {
    const panel::Bitmap* b = module->bitmap(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->width, 112);
    EXPECT_EQ(b->height, 78);
    EXPECT_EQ(b->depth, 8) << id;
    for (uint32_t p : b->pixels) ASSERT_NE(p, 0u) << "bitmap " << id << " holds no pure black";
  }
  // State 1 just left of the small top-centre knob, state 2 just right of it.
  const PatchCase patches[] = {{0x1001, {34, 6, 15, 13}, 166}, {0x1002, {65, 4, 14, 17}, 176}};
  for (const PatchCase& c : patches) {
    SCOPED_TRACE(c.id);
    const panel::Bitmap& state = *module->bitmap(c.id);
    int patch = 0, min_x = 999, max_x = -1, min_y = 999, max_y = -1;
    for (int y = 0; y < 78; ++y)
      for (int x = 0; x < 112; ++x) {
        const bool inside = x >= c.box.x && y >= c.box.y && x < c.box.x + c.box.width && y < c.box.y + c.box.height;
        if (state.at(x, y) == background->at(x, y)) continue;
        ASSERT_TRUE(inside) << "differs from the panel outside its patch at " << x << "," << y;
        ASSERT_EQ(state.at(x, y), PatchRgb) << x << "," << y;
        ++patch;
        min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
    for (int y = c.box.y; y < c.box.y + c.box.height; ++y)
      for (int x = c.box.x; x < c.box.x + c.box.width; ++x) ASSERT_NE(background->at(x, y), PatchRgb) << x << "," << y;
    EXPECT_EQ(patch, c.pixels);
    // The patch reaches every edge of its box.
    EXPECT_EQ(min_x, c.box.x);
    EXPECT_EQ(max_x, c.box.x + c.box.width - 1);
    EXPECT_EQ(min_y, c.box.y);
    EXPECT_EQ(max_y, c.box.y + c.box.height - 1);
  }
}

int brightness(uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }
bool red_orange(uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return r > 150 && r > g + 60 && g > b;
}

// Where the controls stand on the panel: the guards below the switches, the
// dark knobs, the lettering, and the grey-brown face between them.
TEST(FuelPanel, ThePanelShowsItsControlsWhereTheColumnsAre) {
  const auto module = panel::test::open_shipped_module("fuel_panel");
  const panel::Bitmap& b = *module->bitmap(0x1000);
  EXPECT_TRUE(red_orange(b.at(20, 55))) << "left guard";
  EXPECT_TRUE(red_orange(b.at(97, 55))) << "right guard";
  EXPECT_LT(brightness(b.at(50, 58)), 200) << "crossfeed knob";
  EXPECT_LT(brightness(b.at(55, 11)), 200) << "small top knob";
  EXPECT_GT(brightness(b.at(13, 24)), 500) << "left lever knob";
  EXPECT_GT(brightness(b.at(90, 24)), 500) << "right lever knob";
  EXPECT_GT(brightness(b.at(35, 51)), 450) << "the fuel line";
  int white_letters = 0;
  for (int y = 2; y <= 13; ++y)
    for (int x = 6; x <= 30; ++x) white_letters += brightness(b.at(x, y)) > 400;
  EXPECT_GT(white_letters, 15) << "LEFT over ON";
  const uint32_t face = b.at(40, 70);
  EXPECT_GT((face >> 16) & 0xFF, face & 0xFF) << "grey-brown face";
  EXPECT_LT(brightness(face), 300);
}

}  // namespace
