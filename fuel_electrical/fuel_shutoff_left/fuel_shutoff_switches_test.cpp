// The two fuel shutoff switches through their built module files, loaded and
// driven by the host: the halves and the events they send at every boundary
// row, the lever's states, the failures they ignore, and their pictures,
// which are the generator switches' mirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/help_ids.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::event_ids;
using panel::test::mouse_function_calls;
using panel::test::state_of;
namespace token = frame::token;
namespace key_event = frame::key_event;

constexpr int BackgroundEl = 1, LeverEl = 2;
// Entries of the mouse area list.
constexpr int UpperHalfArea = 3, LowerHalfArea = 4;

struct Side {
  const char* module;
  const char* gauge;
  uint32_t token;
  uint32_t upper_event;
  uint32_t lower_event;
};
void PrintTo(const Side& s, std::ostream* os) { *os << s.module; }

constexpr Side Sides[] = {
    {"fuel_shutoff_left", "FuelShutoffLeft", token::FuelShutoffLeft, key_event::FuelShutoffLeftOpen,
     key_event::FuelShutoffLeftClose},
    {"fuel_shutoff_right", "FuelShutoffRight", token::FuelShutoffRight, key_event::FuelShutoffRightOpen,
     key_event::FuelShutoffRightClose},
};

std::string side_name(const testing::TestParamInfo<Side>& info) { return info.param.module; }

class ShutoffSwitch : public testing::TestWithParam<Side> {
 protected:
  panel::ProbeOptions options(const std::vector<std::string>& actions = {}, bool systems = false) const {
    return {.module = GetParam().module, .systems = systems, .actions = actions};
  }
  json probe(const std::vector<std::string>& actions, bool systems = false) const {
    return panel::run_probe(options(actions, systems));
  }
  std::string set_lever(double v) const { return panel::test::set_action(int(GetParam().token), v); }
};

std::string click(double x, double y) { return panel::test::click_action(x, y); }

TEST_P(ShutoffSwitch, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), GetParam().gauge);
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 19);
  EXPECT_EQ(r.at("size"), json({19, 40}));
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("resource"), 0x1000);
  EXPECT_EQ(element(r, LeverEl).at("parent"), BackgroundEl);
  EXPECT_EQ(element(r, LeverEl).at("kind"), "icon");

  const auto module = panel::test::open_shipped_module(GetParam().module);
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  auto* lever = reinterpret_cast<const frame::IconElement*>(module->elements()[LeverEl - 1].element);
  EXPECT_EQ(lever->header.resource_id, 0x1100);
  EXPECT_EQ(lever->header.image_flags, 0x3u);
  EXPECT_EQ(lever->state_count, 2u);
  EXPECT_EQ(lever->switch_mode, 3u);
  EXPECT_EQ(lever->variable.token, GetParam().token);
  EXPECT_EQ(lever->callback.element, nullptr);
  for (const panel::ElementInfo& e : module->elements()) EXPECT_EQ(e.element->failure_list, nullptr);
  EXPECT_EQ(module->elements()[BackgroundEl - 1].element->image_flags, 0x1u);

  panel::ProbeSession s(options());
  using frame::Cursor;
  constexpr uint32_t Click = frame::MouseFlags::LeftClick;
  static constexpr panel::test::AreaCase Areas[] = {
      {0, 0, 19, 40, Cursor::None, frame::help_id::FuelShutoff, 0, 0, false},
      {0, 0, 19, 40, Cursor::None, frame::help_id::FuelShutoff, 0, 0, false},
      {0, 0, 19, 20, Cursor::Hand, 0, Click, 0, true},
      {0, 20, 19, 20, Cursor::Hand, 0, Click, 0, true},
  };
  panel::test::expect_areas(s.gauge(), Areas);
}

// Every row of the switch at both edges and the middle: the upper half
// (rows 0 to 19) sends its event, the lower half (rows 20 to 39) the other,
// each once per click with the value 0, and each half's function returns 0.
TEST_P(ShutoffSwitch, EachHalfSendsItsEventOncePerClick) {
  const Side& side = GetParam();
  panel::ProbeSession s(options());
  std::vector<uint32_t> events;
  std::vector<std::pair<int, int>> calls;
  for (double x : {0.0, 9.0, 18.0, 18.99})
    for (int row = 0; row < 40; ++row) {
      s.run(click(x, row));
      const bool upper = row < 20;
      events.push_back(upper ? side.upper_event : side.lower_event);
      calls.emplace_back(upper ? UpperHalfArea : LowerHalfArea, 0);
    }
  for (double y : {19.99, 20.0}) {
    s.run(click(5, y));
    events.push_back(y < 20 ? side.upper_event : side.lower_event);
    calls.emplace_back(y < 20 ? UpperHalfArea : LowerHalfArea, 0);
  }
  // Beside and below the switch nothing is sent.
  for (const char* outside : {"click:19,10", "click:5,40", "click:-0.01,30"}) s.run(outside);
  const json r = s.json();
  EXPECT_EQ(event_ids(r), events);
  EXPECT_EQ(mouse_function_calls(r), calls);
}

// The halves do not look at the lever: with the lever already up the upper
// half sends its event again, and holding sends it once.
TEST_P(ShutoffSwitch, NeverSuppressesARepeatedEvent) {
  const Side& side = GetParam();
  EXPECT_EQ(event_ids(probe({set_lever(1), "update", "click:9,5", "click:9,5"})),
            (std::vector<uint32_t>{side.upper_event, side.upper_event}));
  EXPECT_EQ(event_ids(probe({set_lever(0), "update", "click:9,35", "click:9,35"})),
            (std::vector<uint32_t>{side.lower_event, side.lower_event}));
  EXPECT_EQ(event_ids(probe({"hold:9,35,3"})), std::vector<uint32_t>{side.lower_event});
}

struct LeverCase {
  const char* name;
  double value;
  int state;  // -1: only the background's lever-down picture
};

TEST_P(ShutoffSwitch, ShowsTheLeverAsTheHostDeliversIt) {
  const LeverCase cases[] = {
      {"down", 0, 0},       {"up", 1, 1},          {"minus one", -1, -1}, {"two", 2, -1},
      {"half", 0.5, -1},     {"nearly two", 1.99, -1}, {"huge", 1e300, -1},
      {"one and a half", 1.5, -1}, {"two to the 32 and one", 4294967297.0, -1},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), -1},
  };
  for (const LeverCase& c : cases) EXPECT_EQ(state_of(probe({set_lever(c.value), "update"}), LeverEl), c.state) << c.name;
}

// The lever moves once the aircraft has answered, not on the click itself.
TEST_P(ShutoffSwitch, TheAircraftMovesTheLeverOnTheNextUpdate) {
  panel::ProbeSession s(options({}, true));
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeverEl), 0);
  s.run("click:9,5");
  EXPECT_EQ(state_of(s.json(), LeverEl), 0);
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeverEl), 1) << "valve open, lever up";
  s.run("click:9,5");
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeverEl), 1) << "open stays open";
  s.run("click:9,35");
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeverEl), 0) << "closed, lever down";
}

// No failure key touches the switch, and the halves work under all of them.
TEST_P(ShutoffSwitch, ListsNoFailures) {
  for (uint32_t key : panel::test::failure_keys_to_try()) {
    const json r = probe({set_lever(1), "fail:" + std::to_string(key), "update", "click:9,5"});
    EXPECT_TRUE(element(r, BackgroundEl).at("drawn").get<bool>()) << key;
    EXPECT_TRUE(element(r, LeverEl).at("drawn").get<bool>()) << key;
    EXPECT_EQ(state_of(r, LeverEl), 1) << key;
    EXPECT_EQ(event_ids(r), std::vector<uint32_t>{GetParam().upper_event}) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(BothSides, ShutoffSwitch, testing::ValuesIn(Sides), side_name);

// ---- Pictures ----

panel::Bitmap mirrored(const panel::Bitmap& b) {
  panel::Bitmap out = b;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) out.pixels[size_t(y * b.width + x)] = b.at(b.width - 1 - x, y);
  return out;
}

bool bright(uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0; }

// The same three pictures in both modules, each the generator switches'
// picture mirrored left to right, pixel for pixel; the background is the
// lever-down state.
TEST(ShutoffPictures, AreTheGeneratorSwitchesMirrored) {
  const auto generator = panel::test::open_shipped_module("generator_left");
  for (const Side& side : Sides) {
    SCOPED_TRACE(side.module);
    const auto module = panel::test::open_shipped_module(side.module);
    ASSERT_EQ(module->bitmaps().size(), 3u);
    for (int32_t id : {0x1000, 0x1100, 0x1101}) {
      SCOPED_TRACE(id);
      const panel::Bitmap* b = module->bitmap(id);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->width, 19);
      EXPECT_EQ(b->height, 40);
      EXPECT_EQ(b->depth, 8);
      EXPECT_EQ(b->pixels, mirrored(*generator->bitmap(id)).pixels);
    }
    EXPECT_EQ(module->bitmap(0x1000)->pixels, module->bitmap(0x1100)->pixels);
  }
}

// Lever down: rows 0 to 14 empty, the knob at rows 36 to 38; lever up: rows
// 0 to 7 empty, the knob at rows 9 to 11, up and to the left. The housing
// covers the rest in both, so the raised lever hides the lowered one drawn
// beneath it.
TEST(ShutoffPictures, ShowTheLeverDownAndUp) {
  const auto module = panel::test::open_shipped_module("fuel_shutoff_left");
  const panel::Bitmap& down = *module->bitmap(0x1100);
  const panel::Bitmap& up = *module->bitmap(0x1101);
  auto knob_rows = [](const panel::Bitmap& b, int from, int to) {
    int lit = 0;
    for (int y = from; y <= to; ++y)
      for (int x = 0; x < b.width; ++x) lit += bright(b.at(x, y));
    return lit;
  };
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 19; ++x) ASSERT_EQ(down.at(x, y), 0u) << x << "," << y;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 19; ++x) ASSERT_EQ(up.at(x, y), 0u) << x << "," << y;
  for (const panel::Bitmap* b : {&down, &up})
    for (int y = 15; y < 40; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_NE(b->at(x, y), 0u) << x << "," << y;
  EXPECT_GT(knob_rows(down, 36, 38), 2);
  EXPECT_GT(knob_rows(up, 9, 11), 2);
  EXPECT_EQ(knob_rows(up, 30, 39), 0) << "no lowered knob under the raised lever";
  // Beside the raised lever rows 8 to 14 stay empty; the knob leans left.
  for (int y = 8; y < 15; ++y) {
    EXPECT_EQ(up.at(0, y), 0u);
    EXPECT_EQ(up.at(18, y), 0u);
  }
  int lit_left = 0, lit_right = 0;
  for (int y = 9; y <= 11; ++y)
    for (int x = 0; x < 19; ++x) (x < 9 ? lit_left : lit_right) += bright(up.at(x, y));
  EXPECT_GT(lit_left, lit_right);
  // The plate's lighter edge on the left, dark red in the lower right corner.
  const uint32_t edge = down.at(1, 33), corner = down.at(17, 38);
  EXPECT_GT((edge >> 8) & 0xFF, 0x70u);
  EXPECT_GT((corner >> 16) & 0xFF, 2 * ((corner >> 8) & 0xFF));
}

}  // namespace
