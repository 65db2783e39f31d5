// The speed brake legend through its module file: the threshold, the
// unsigned truncation, the failures that hide it, and its bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "host/load/module_file.h"
#include "controls/speedbrake_light/speedbrake_light_bitmaps.h"
#include "frame/module.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using namespace frame;
using panel::test::fail_action;

// Feeds speed brake positions to the module and reads back whether the legend is lit, drawn or
// sending events. Position text is appended to SetSpeedBrake, run returns the whole probe report,
// and legend narrows it to element 1, the icon over background element 0. The last test reads the
// bitmaps straight from the module file and checks their pixels.
const std::string SetSpeedBrake = "set:" + std::to_string(token::SpeedBrake) + "=";

nlohmann::json run(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "speedbrake_light", .actions = actions});
}

// Returns a copy, since the report it is taken from is a temporary that ends with this call.
nlohmann::json legend(const std::vector<std::string>& actions) { return run(actions)["elements"][1]; }

TEST(SpeedBrakeLight, LightsAboveTheThresholdAsAnUnsignedWholeNumber) {
  struct Case {
    // Kept as text so that nan, inf and 1e300 go into the action string as written.
    const char* position;
    int state;
  } cases[] = {
      {"15501", 1}, {"15500", 0}, {"15500.9", 0}, {"0", 0}, {"16384", 1},
      {"-1", 1},     // a negative position truncates to a huge unsigned number
      {"-0.9", 0},   // truncates to 0
      // A whole number of 2^31 or more keeps its low 32 bits.
      {"2147483648", 1}, {"4294967295", 1},
      {"4294967296", 0},         // 2^32 keeps 0
      {"4294982796", 0},         // 2^32 + 15500
      {"4294982797", 1},         // 2^32 + 15501
      {"-4294967296", 0},        // -2^32 keeps 0
      {"-4294951795", 1},        // -2^32 + 15501
      {"9007199254740991", 1},   // 2^53 - 1 keeps 4294967295
      {"9007199254740992", 0},   // 2^53 keeps 0
      {"9007199254757376", 1},   // 2^53 + 16384
      {"1e12", 1},               // keeps 3567587328
      {"1e300", 0},              // a multiple of 2^32
      // Not a finite number: no whole number, dark.
      {"nan", 0}, {"inf", 0}, {"-inf", 0},
  };
  for (const Case& k : cases) {
    nlohmann::json icon = legend({SetSpeedBrake + k.position, "update"});
    EXPECT_EQ(icon["state"], k.state) << "position " << k.position;
    // Drawn does not mean lit: at state 0 the icon is still drawn, with its all-key bitmap.
    EXPECT_EQ(icon["drawn"], true);
  }
}

TEST(SpeedBrakeLight, PowerLossAndAnnunciatorPowerHideTheLegendAndNothingElse) {
  for (uint32_t key : {failure_key::PowerLost, failure_key::AnnunciatorPower}) {
    // 16000 is above the threshold of 15500, so the legend would be lit were it not for the
    // failure.
    nlohmann::json report = run({SetSpeedBrake + "16000", fail_action(key), "update"});
    EXPECT_EQ(report["elements"][0]["drawn"], true) << "the background stays";
    EXPECT_EQ(report["elements"][1]["drawn"], false) << key;
  }
  // None of these keys is in the icon's failure list, so the legend must stay drawn.
  for (uint32_t key : {failure_key::PitotIcing, failure_key::AirData, failure_key::StaticBlocked})
    EXPECT_EQ(legend({SetSpeedBrake + "16000", fail_action(key), "update"})["drawn"], true) << key;
}

TEST(SpeedBrakeLight, HasNoMouseAreasAndSendsNothing) {
  // The point 19,5 lies inside the 38 by 11 legend, so the empty event list comes from the gauge
  // having no mouse areas and not from a miss.
  nlohmann::json report = run({SetSpeedBrake + "16000", "update", "click:19,5", "hold:19,5,1"});
  EXPECT_TRUE(report["key_events"].empty());
  EXPECT_EQ(report["gauge"], "Speed Brake Light");
  EXPECT_EQ(report["default_width_mm"], speedbrake_light::DefaultWidthMm);
  EXPECT_EQ(report["size"], nlohmann::json::array({speedbrake_light::LegendSize.width, speedbrake_light::LegendSize.height}));
}

TEST(SpeedBrakeLight, BitmapsShowNothingWhileDarkAndTheOrangeLegendWhenLit) {
  auto module = panel::ModuleFile::open(panel::resolve_module("speedbrake_light", panel::default_module_dir()));
  using speedbrake_light::LegendBitmap;
  constexpr int32_t Lit = LegendBitmap + 1;
  for (int32_t id : {speedbrake_light::BackgroundBitmap, LegendBitmap, Lit}) {
    const panel::Bitmap* b = module->bitmap(id);
    ASSERT_NE(b, nullptr) << std::hex << id;
    EXPECT_EQ(b->width, speedbrake_light::LegendSize.width);
    EXPECT_EQ(b->height, speedbrake_light::LegendSize.height);
    EXPECT_EQ(b->depth, 24);
    if (id != Lit) {
      EXPECT_TRUE(std::all_of(b->pixels.begin(), b->pixels.end(), [](uint32_t p) { return p == 0; })) << "dark, all key colour";
    }
  }
  const std::vector<uint32_t>& lit = module->bitmap(Lit)->pixels;
  EXPECT_TRUE(std::none_of(lit.begin(), lit.end(), [](uint32_t p) { return p == 0; })) << "the box fills the bitmap";
  // The letters' cores stand at the described orange, and nothing is brighter.
  const auto count = [&](uint32_t rgb) { return std::count(lit.begin(), lit.end(), rgb); };
  // The painter's last text pass has no smoothing, which leaves pixels at exactly this orange to
  // count.
  EXPECT_GE(count(0xD85423), 20);
  // 0x181818 fills the inside of the box and 0x101010 its one-pixel border; some of each must
  // remain around the letters.
  EXPECT_GT(count(0x181818), 0);
  EXPECT_GT(count(0x101010), 0);
  for (uint32_t p : lit) {
    // Red and green are split out of the packed colour: 0xD85423 gives 0xD8 and 0x54, the upper
    // limits here.
    EXPECT_LE(p >> 16, 0xD8u) << std::hex << p;
    EXPECT_LE((p >> 8) & 0xFF, 0x54u) << std::hex << p;
  }
}

}  // namespace
