// The speed brake legend through its module file: the threshold, the
// unsigned truncation, and the failures that hide it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/probe/probe.h"

namespace {

nlohmann::json run(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "speedbrake_light", .actions = actions});
}

nlohmann::json legend(const std::vector<std::string>& actions) { return run(actions)["elements"][1]; }

TEST(SpeedBrakeLight, LightsAboveTheThresholdAsAnUnsignedWholeNumber) {
  struct Case {
    const char* position;
    int state;
  } cases[] = {
      {"15501", 1}, {"15500", 0}, {"15500.9", 0}, {"0", 0}, {"16384", 1},
      {"-1", 1},     // a negative position truncates to a huge unsigned number
      {"-0.9", 0},   // truncates to 0
      {"nan", 0},    // no defined position: dark
      {"1e12", 1},   // beyond 32 bits it stays a very large number
  };
  for (const Case& k : cases) {
    nlohmann::json icon = legend({std::string("set:326=") + k.position, "update"});
    EXPECT_EQ(icon["state"], k.state) << "position " << k.position;
    EXPECT_EQ(icon["drawn"], true);
  }
}

TEST(SpeedBrakeLight, FailureKeys20And21HideTheLegendAndNothingElse) {
  for (const char* key : {"fail:20", "fail:21"}) {
    nlohmann::json report = run({"set:326=16000", key, "update"});
    EXPECT_EQ(report["elements"][0]["drawn"], true) << "the background stays";
    EXPECT_EQ(report["elements"][1]["drawn"], false) << key;
  }
  for (const char* key : {"fail:1", "fail:3", "fail:19"})
    EXPECT_EQ(legend({"set:326=16000", key, "update"})["drawn"], true) << key;
}

TEST(SpeedBrakeLight, HasNoMouseAreasAndSendsNothing) {
  nlohmann::json report = run({"set:326=16000", "update", "click:19,5", "hold:19,5,1"});
  EXPECT_TRUE(report["key_events"].empty());
  EXPECT_EQ(report["gauge"], "Speed Brake Light");
  EXPECT_EQ(report["default_width_mm"], 38);
  EXPECT_EQ(report["size"], nlohmann::json::array({38, 11}));
}

}  // namespace
