// The two light switches through their module files: the state they show,
// the key event a click sends, and the failures they declare.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/probe/probe.h"

namespace {

struct Switch {
  const char* module;
  const char* gauge;
  uint32_t token;
  uint32_t key_event;
  int width, height;
  bool fails;  // declares keys 20 and 21 (no draw) on its icon
};

constexpr Switch Switches[] = {
    {"pitot_heat", "PitotHeat", 13, 65858, 31, 34, true},
    {"landing_lights", "Landing Lights", 14, 65751, 50, 50, false},
};

nlohmann::json run(const Switch& s, const std::vector<std::string>& actions, bool systems = false) {
  return panel::run_probe({.module = s.module, .systems = systems, .actions = actions});
}

std::string set(const Switch& s, int value) { return "set:" + std::to_string(s.token) + "=" + std::to_string(value); }

TEST(LightSwitches, ShowTheLeverDownAtZeroAndUpAtOne) {
  for (const Switch& s : Switches) {
    EXPECT_EQ(run(s, {set(s, 0), "update"})["elements"][1]["state"], 0) << s.module;
    EXPECT_EQ(run(s, {set(s, 1), "update"})["elements"][1]["state"], 1) << s.module;
    auto report = run(s, {"update"});
    EXPECT_EQ(report["gauge"], s.gauge);
    EXPECT_EQ(report["size"], nlohmann::json::array({s.width, s.height}));
  }
}

TEST(LightSwitches, AClickAnywhereSendsTheKeyEventOnceAndHoldingDoesNotRepeat) {
  const nlohmann::json once = nlohmann::json::array({{{"id", 0}, {"value", 0}}});
  for (const Switch& s : Switches) {
    nlohmann::json expected = once;
    expected[0]["id"] = s.key_event;
    for (auto point : {"0,0", "15,17", "30,33"})
      EXPECT_EQ(run(s, {std::string("click:") + point})["key_events"], expected) << s.module << " at " << point;
    EXPECT_EQ(run(s, {std::string("hold:10,10,3")})["key_events"], expected) << s.module;
    EXPECT_TRUE(run(s, {std::string("click:") + std::to_string(s.width) + "," + std::to_string(s.height)})["key_events"].empty())
        << "outside the gauge";
  }
}

TEST(LightSwitches, TheAircraftFlipsTheSwitchAndTheNextUpdateShowsIt) {
  for (const Switch& s : Switches) {
    EXPECT_EQ(run(s, {"update", "click:5,5", "update"}, true)["elements"][1]["state"], 1) << s.module;
    EXPECT_EQ(run(s, {"update", "click:5,5", "click:5,5", "update"}, true)["elements"][1]["state"], 0) << s.module;
    EXPECT_EQ(run(s, {"update", "click:5,5", "update"}, false)["elements"][1]["state"], 0)
        << "without systems nothing answers the key event";
  }
}

TEST(LightSwitches, OnlyThePitotHeatSwitchVanishesUnderItsFailureKeys) {
  for (const Switch& s : Switches)
    for (const char* key : {"fail:20", "fail:21"}) {
      auto report = run(s, {set(s, 1), key, "update"});
      EXPECT_EQ(report["elements"][0]["drawn"], true);
      EXPECT_EQ(report["elements"][1]["drawn"], !s.fails) << s.module << " " << key;
    }
}

}  // namespace
