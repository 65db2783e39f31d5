// The two light switches through their module files: the state they show,
// the key event a click sends, and the failures they declare.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "controls/landing_lights/landing_lights_bitmaps.h"
#include "controls/pitot_heat/pitot_heat_bitmaps.h"
#include "controls/speedbrake_light/speedbrake_light_bitmaps.h"
#include "frame/module.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/icon_values.h"

namespace {

using namespace frame;

// Puts pitot heat and landing lights through the same checks of shown state, clicks and failures.
// A test turns a table row into action strings, passes them to run and reads the probe's JSON
// report, where element 0 is the background and element 1 the lever icon. Actions work in list
// order, so a value is set before the update that shows it. The last test opens the module files
// instead, speed brake light included, and checks their bitmaps.
struct Switch {
  const char* module;
  const char* gauge;
  uint32_t token;
  uint32_t key_event;
  frame::Size size;
  bool fails;  // declares power loss and annunciator power (no draw) on its icon
};

// A row here enters its switch into the tests that loop over Switches; the bitmap test keeps its
// own table.
constexpr Switch Switches[] = {
    {"pitot_heat", "PitotHeat", token::PitotHeatSwitch, key_event::PitotHeat, pitot_heat::SwitchSize, true},
    {"landing_lights", "Landing Lights", token::LandingLightsSwitch, key_event::LandingLights, landing_lights::SwitchSize, false},
};

// With systems left false nothing answers a click's key event, so the lever state does not move;
// the flip test passes true.
nlohmann::json run(const Switch& s, const std::vector<std::string>& actions, bool systems = false) {
  return panel::run_probe({.module = s.module, .systems = systems, .actions = actions});
}

// Joins token and value as decimal numbers, so value 1 gives "set:", the token's number, then
// "=1".
std::string set(const Switch& s, int value) { return "set:" + std::to_string(s.token) + "=" + std::to_string(value); }

TEST(LightSwitches, ShowTheLeverDownAtZeroAndUpAtOne) {
  for (const Switch& s : Switches) {
    EXPECT_EQ(run(s, {set(s, 0), "update"})["elements"][1]["state"], 0) << s.module;
    EXPECT_EQ(run(s, {set(s, 1), "update"})["elements"][1]["state"], 1) << s.module;
    auto report = run(s, {"update"});
    EXPECT_EQ(report["gauge"], s.gauge);
    EXPECT_EQ(report["size"], nlohmann::json::array({s.size.width, s.size.height}));
  }
}

class LeverValues : public testing::TestWithParam<panel::test::AsIsIconValue> {};

// With no callback the lever shows state 0 at exactly 0 and 1 at exactly 1;
// any other value (1.5, 0.99, 2^32 + 1, NaN) shows no state over the
// background's lever-down picture.
TEST_P(LeverValues, ShowTheStateWhoseIndexEqualsTheValue) {
  for (const Switch& s : Switches) {
    const auto icon = run(s, {panel::test::set_action(int(s.token), GetParam().value), "update"})["elements"][1];
    // The 2 is the number of lever states, LeverStates in both headers. A negative result means no
    // state, which the report gives as null.
    const int state = panel::test::as_is_state(GetParam(), 2);
    if (state < 0) EXPECT_EQ(icon["state"], nullptr) << s.module;
    else EXPECT_EQ(icon["state"], state) << s.module;
  }
}

INSTANTIATE_TEST_SUITE_P(AsIs, LeverValues, testing::ValuesIn(panel::test::as_is_icon_values()), panel::test::as_is_name);

TEST(LightSwitches, AClickAnywhereSendsTheKeyEventOnceAndHoldingDoesNotRepeat) {
  const nlohmann::json once = nlohmann::json::array({{{"id", 0}, {"value", 0}}});
  for (const Switch& s : Switches) {
    // Only the id differs between the switches. The whole list is compared, so a second event
    // would fail the test too.
    nlohmann::json expected = once;
    expected[0]["id"] = s.key_event;
    // For pitot heat, 31 by 34, these are the first pixel, the middle and the last pixel; on the
    // 50 by 50 landing lights they all lie inside.
    for (auto point : {"0,0", "15,17", "30,33"})
      EXPECT_EQ(run(s, {std::string("click:") + point})["key_events"], expected) << s.module << " at " << point;
    EXPECT_EQ(run(s, {std::string("hold:10,10,3")})["key_events"], expected) << s.module;
    // Width and height are the first coordinates past the far corner: 31,34 for pitot heat and
    // 50,50 for landing lights.
    EXPECT_TRUE(run(s, {std::string("click:") + std::to_string(s.size.width) + "," + std::to_string(s.size.height)})["key_events"].empty())
        << "outside the gauge";
  }
}

TEST(LightSwitches, TheAircraftFlipsTheSwitchAndTheNextUpdateShowsIt) {
  for (const Switch& s : Switches) {
    EXPECT_EQ(run(s, {"update", "click:5,5", "update"}, true)["elements"][1]["state"], 1) << s.module;
    // Two clicks before one update cancel out: 0 to 1 and back to 0.
    EXPECT_EQ(run(s, {"update", "click:5,5", "click:5,5", "update"}, true)["elements"][1]["state"], 0) << s.module;
    EXPECT_EQ(run(s, {"update", "click:5,5", "update"}, false)["elements"][1]["state"], 0)
        << "without systems nothing answers the key event";
  }
}

TEST(LightSwitches, OnlyThePitotHeatSwitchVanishesUnderItsFailureKeys) {
  for (const Switch& s : Switches)
    for (uint32_t key : {failure_key::PowerLost, failure_key::AnnunciatorPower}) {
      auto report = run(s, {set(s, 1), panel::test::fail_action(key), "update"});
      EXPECT_EQ(report["elements"][0]["drawn"], true);
      // Pitot heat has fails set, so its icon must go undrawn; landing lights must stay drawn
      // under the same key.
      EXPECT_EQ(report["elements"][1]["drawn"], !s.fails) << s.module << " " << key;
    }
}

}  // namespace

#include <cstdlib>

#include "host/load/module_file.h"

namespace {

TEST(LightSwitches, BitmapsHaveTheirDeclaredSizeAndDepth) {
  struct Case {
    const char* module;
    frame::Size size;
    int depth;
  } cases[] = {{"pitot_heat", pitot_heat::SwitchSize, 24}, {"landing_lights", landing_lights::SwitchSize, 8},
               {"speedbrake_light", speedbrake_light::LegendSize, 24}};
  for (const Case& k : cases) {
    auto m = panel::ModuleFile::open(panel::resolve_module(k.module, panel::default_module_dir()));
    ASSERT_EQ(m->bitmaps().size(), 3u) << k.module;
    // The three share their numbering: the background, the icon's two states.
    static_assert(pitot_heat::LeverBitmap == landing_lights::LeverBitmap &&
                  pitot_heat::LeverBitmap == speedbrake_light::LegendBitmap);
    // Pitot heat's ids, 0x1000, 0x1100 and 0x1101, stand for all three modules. Renumbering a
    // bitmap in one header alone breaks this loop.
    for (int32_t id : {pitot_heat::BackgroundBitmap, pitot_heat::LeverBitmap, pitot_heat::LeverBitmap + 1}) {
      const panel::Bitmap* b = m->bitmap(id);
      ASSERT_NE(b, nullptr) << k.module << " " << id;
      EXPECT_EQ(b->width, k.size.width);
      EXPECT_EQ(b->height, k.size.height);
      EXPECT_EQ(b->depth, k.depth) << k.module << " " << id;
    }
  }
  // The dark legend is the key colour throughout; the lit one never is.
  auto legend = panel::ModuleFile::open(panel::resolve_module("speedbrake_light", panel::default_module_dir()));
  for (uint32_t p : legend->bitmap(speedbrake_light::LegendBitmap)->pixels) ASSERT_EQ(p, 0u);
  for (uint32_t p : legend->bitmap(speedbrake_light::LegendBitmap + 1)->pixels) ASSERT_NE(p, 0u);
}

}  // namespace
