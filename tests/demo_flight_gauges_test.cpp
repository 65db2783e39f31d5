// What the gauges show over the demonstration flight: the shipped layout and
// scenario played through the panel session, every gauge updated at the
// panel's rate, and the display states sampled at every step.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "host/evaluate/calibration.h"
#include "tests/demo_flight_gauge.h"

namespace panel {
namespace {

struct Sample {
  double t_s;
  bool airborne;
  std::map<std::string, std::vector<ElementDisplay>> displays;  // by module
};

class DemoFlightGauges : public testing::Test {
 protected:
  static constexpr double Step_s = 1.0 / 18;
  static inline const std::vector<std::string> Sampled = {"aoa_indexer", "clock"};

  // The flight is flown once for every test of the suite.
  static void SetUpTestSuite() {
    PanelSession session(test::shipped_demo_flight_panel());
    samples_ = new std::vector<Sample>();
    auto sample = [&] {
      Sample s{session.scenario_time_s(), session.host().state().variables.number(frame::token::OnGround) == 0, {}};
      for (const std::string& name : Sampled) s.displays[name] = test::placed_gauge(session, name).gauge->display();
      samples_->push_back(std::move(s));
    };
    sample();
    // Just short of the end, where the scenario loops back to the start.
    const long steps = std::lround((session.scenario()->duration_s - 1) / Step_s);
    for (long i = 0; i < steps; ++i) {
      session.step(Step_s);
      sample();
    }
  }
  static void TearDownTestSuite() {
    delete samples_;
    samples_ = nullptr;
  }

  static const std::vector<Sample>& samples() { return *samples_; }

 private:
  static inline std::vector<Sample>* samples_ = nullptr;
};

TEST_F(DemoFlightGauges, SamplesEveryGaugeOfInterest) {
  ASSERT_GT(samples().size(), 1000u);
  for (const std::string& name : Sampled) EXPECT_TRUE(samples().back().displays.contains(name)) << name << " is on the layout";
}

// On the approach the indexer shows fast, on speed and slow in turn, one
// light at a time; in cruise, clean, it stays dark.
TEST_F(DemoFlightGauges, IndexerGoesThroughAllThreeBandsOnTheApproach) {
  constexpr int Bottom = 1, Top = 2, Ring = 3;  // display indices of the three lights
  double lit_s[4] = {0, 0, 0, 0};
  double dark_airborne_s = 0;
  for (const Sample& s : samples()) {
    auto it = s.displays.find("aoa_indexer");
    if (it == s.displays.end()) continue;
    const std::vector<ElementDisplay>& d = it->second;
    ASSERT_EQ(d.size(), 4u);
    int lit = 0;
    for (int light : {Bottom, Top, Ring}) {
      ASSERT_TRUE(d[size_t(light)].state.has_value()) << "every light shows one of its states";
      if (*d[size_t(light)].state == 1 && d[size_t(light)].drawn) {
        ++lit;
        if (s.airborne) lit_s[light] += Step_s;
      }
    }
    EXPECT_LE(lit, 1) << "at " << s.t_s << " s";
    if (s.airborne && lit == 0) dark_airborne_s += Step_s;
  }
  EXPECT_GT(lit_s[Bottom], 2.5) << "fast";
  EXPECT_GT(lit_s[Ring], 2.5) << "on speed";
  EXPECT_GT(lit_s[Top], 2.5) << "slow";
  EXPECT_GT(dark_airborne_s, 60) << "clean in cruise";
}

// The clock runs with the aircraft's time from the first moment: the hands
// never turn faster than their rate nor back, and the second hand goes
// round once a minute, crossing the 12 from 59 to 0 the short way.
TEST_F(DemoFlightGauges, ClockHandsRunWithTheTime) {
  constexpr int Second = 2, Minute = 3, Hour = 4;  // display indices of the three hands
  std::map<int, double> turned;                       // clockwise degrees over the flight
  std::vector<bool> second_sectors(12, false);
  int second_crossed_twelve = 0;
  const std::vector<ElementDisplay>* previous = nullptr;
  for (const Sample& s : samples()) {
    auto it = s.displays.find("clock");
    if (it == s.displays.end()) continue;
    const std::vector<ElementDisplay>& d = it->second;
    ASSERT_EQ(d.size(), 5u);
    second_sectors[size_t(d[Second].angle_deg / 30) % 12] = true;
    if (previous) {
      for (int hand : {Second, Minute, Hour}) {
        const double step = std::remainder(d[size_t(hand)].angle_deg - (*previous)[size_t(hand)].angle_deg, 360.0);
        EXPECT_LE(std::abs(step), 6 * Step_s + 1e-9) << "hand " << hand << " at " << s.t_s << " s";
        EXPECT_GE(step, -1e-9) << "hand " << hand << " turns back at " << s.t_s << " s";
        turned[hand] += step;
      }
      const double before = (*previous)[Second].angle_deg, after = d[Second].angle_deg;
      if (before > 300 && after < 60) ++second_crossed_twelve;
    }
    previous = &d;
  }
  for (size_t sector = 0; sector < 12; ++sector) EXPECT_TRUE(second_sectors[sector]) << "second hand in sector " << sector;
  const double flight_min = (samples().back().t_s - samples().front().t_s) / 60;
  EXPECT_NEAR(turned[Second], flight_min * 360, 12);
  EXPECT_NEAR(turned[Minute], flight_min * 6, 1);
  EXPECT_NEAR(turned[Hour], flight_min * 0.5, 0.5);
  EXPECT_NEAR(second_crossed_twelve, flight_min, 1);
}

}  // namespace
}  // namespace panel
