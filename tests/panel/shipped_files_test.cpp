// The layout and the demonstration flight that ship with the panel.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/aircraft/failures.h"
#include "host/aircraft/keys.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/systems.h"
#include "host/aircraft/tokens.h"
#include "host/load/module_file.h"
#include "host/panel/layout.h"
#include "host/panel/scenario.h"
#include "tests/gauge_bindings.h"

namespace panel::testing {
namespace {

using test::GaugeBindings, test::gauge_bindings;

// Checks the shipped layout and the shipped demonstration flight against what a pilot would expect
// to see. The layout tests turn each placement into a rectangle, using sizes read from the module
// files, and compare the rectangles with each other and with the panel's width and height. The
// flight tests reset a simulated aircraft, start a scenario player on it and step both in small
// fixed steps. A callback samples the shared host state after each step, and the expectations are
// mostly judged on what those samples gathered.
const std::string ShippedDir = PANEL_SHIPPED_DIR;

struct Module {
  double default_width_mm;
  int background_w, background_h;
};

// Every shipped module's default width and background size, as the host
// reads them from its module file.
const std::map<std::string, Module>& catalogue() {
  // Built on the first call and kept for the rest of the process, so the module files are opened
  // once however many tests ask for them.
  static const std::map<std::string, Module> modules = [] {
    std::map<std::string, Module> found;
    for (const std::string& path : find_module_files(default_module_dir())) {
      const auto module = ModuleFile::open(path);
      const frame::Size background = module->background_size();
      // Keyed by the module's own name, not its path. Two files with the same name would leave one
      // entry, and the count of 31 in the placement test would then fall short.
      found[module->name()] = {double(module->gauge().default_width_mm), background.width, background.height};
    }
    return found;
  }();
  return modules;
}

// A gauge's rectangle in layout units, from its top left corner, with y growing downwards.
struct Box {
  double x, y, w, h;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  double centre_x() const { return x + w / 2; }
  // The comparisons are strict, so boxes that only share an edge do not overlap: one from 0 to 10
  // and one from 10 to 20 fail on 10 < 10.
  bool overlaps(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
};

class DefaultLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    layout = load_layout(ShippedDir + "/default_layout.toml");
    for (const GaugePlacement& g : layout.gauges) {
      auto it = catalogue().find(g.module);
      // A fatal failure here leaves SetUp before the iterator is dereferenced, and the test body
      // is then not run.
      ASSERT_NE(it, catalogue().end()) << g.module;
      const GaugeSize size = layout.size_of(g, it->second.default_width_mm, it->second.background_w,
                                            it->second.background_h);
      // Keyed by module name, so a gauge placed twice keeps only its last box and makes this map
      // smaller than the list of placements.
      boxes[g.module] = {g.x, g.y, size.width, size.height};
    }
  }
  Layout layout;
  std::map<std::string, Box> boxes;
};

TEST_F(DefaultLayout, PlacesEveryGaugeOnceOnThePanelWithoutOverlaps) {
  // The three counts together prove that each module is placed exactly once. With one module
  // placed twice and another left out, the layout would still list 31 gauges, but there would be
  // only 30 boxes.
  EXPECT_EQ(catalogue().size(), 31u) << "the shipped modules";
  EXPECT_EQ(layout.gauges.size(), catalogue().size());
  EXPECT_EQ(boxes.size(), catalogue().size());
  for (const auto& [name, box] : boxes) {
    EXPECT_LE(box.right(), layout.width) << name;
    EXPECT_LE(box.bottom(), layout.height) << name;
    for (const auto& [other, other_box] : boxes) {
      // Comparing names takes each pair once and never sets a box against itself: 31 boxes give
      // 465 pairs.
      if (name < other) {
        EXPECT_FALSE(box.overlaps(other_box)) << name << " and " << other;
      }
    }
  }
}

TEST_F(DefaultLayout, FlightInstrumentsFormTheBasicTBeforeThePilot) {
  const Box asi = boxes["airspeed_mach"], alt = boxes["baro_altimeter"], vsi = boxes["climb_rate"];
  EXPECT_NEAR(asi.y, alt.y, 10) << "airspeed and altitude on one row";
  // The attitude indicator's place between them stays free.
  const Box attitude{asi.right(), asi.y, alt.x - asi.right(), std::min(asi.h, alt.h)};
  EXPECT_GE(attitude.w, 150);
  // The free rectangle begins exactly at the airspeed's right edge and ends at the altimeter's
  // left edge. Both stay in the loop because touching edges do not count as an overlap.
  for (const auto& [name, box] : boxes) EXPECT_FALSE(box.overlaps(attitude)) << name;
  EXPECT_NEAR(vsi.centre_x(), alt.centre_x(), 10) << "vertical speed under the altimeter";
  // Allows the vertical speed to begin up to one unit above the altimeter's bottom edge.
  EXPECT_GT(vsi.y, alt.bottom() - 1);
  EXPECT_LT(boxes["aoa_indexer"].right(), asi.x + 1) << "the indexer beside the airspeed";
  for (const char* flight : {"aoa_gauge", "radar_height", "g_meter", "clock", "cabin_altitude", "flap_position"})
    EXPECT_LT(boxes[flight].right(), layout.width * 0.45) << flight;
}

TEST_F(DefaultLayout, GearLeftOfCentreAvionicsCentreEnginesStackedFuelAndElectricsRight) {
  const double w = layout.width;
  EXPECT_LT(boxes["landing_gear"].centre_x(), w / 2);
  EXPECT_GT(boxes["landing_gear"].centre_x(), w / 4);
  for (const char* centre : {"autopilot_panel", "radio_panel"}) {
    EXPECT_GT(boxes[centre].centre_x(), w * 0.4) << centre;
    EXPECT_LT(boxes[centre].centre_x(), w * 0.6) << centre;
  }
  for (const char* engine : {"rpm_left", "egt_left", "nozzle_right", "oil_pressure", "fuel_flow", "hydraulics",
                             "engine_start", "fire_left"}) {
    // The left edge and the right edge are both tested, so the whole gauge must lie in the band:
    // between 600 and 800 on a panel 1000 wide.
    EXPECT_GT(boxes[engine].x, w * 0.6) << engine;
    EXPECT_LT(boxes[engine].right(), w * 0.8) << engine;
  }
  // This limit is a little left of the 0.8 where the engine gauges must end, so the two groups may
  // share a narrow strip of the width.
  for (const char* right : {"fuel_right", "fuel_panel", "fuel_shutoff_left", "fuel_shutoff_right", "generator_left",
                            "generator_right", "voltmeter"})
    EXPECT_GT(boxes[right].x, w * 0.78) << right;
  // Switches in rows: each pair side by side on one line.
  for (auto [a, b] : {std::pair{"fuel_shutoff_left", "fuel_shutoff_right"}, std::pair{"generator_left", "generator_right"},
                      std::pair{"fuel_shutoff_left", "generator_left"}}) {
    // Exact equality, carried from pair to pair: the third pair ties the two rows together, so all
    // four switches must have the same y.
    EXPECT_EQ(boxes[a].y, boxes[b].y) << a << " " << b;
    EXPECT_LT(boxes[a].x, boxes[b].x);
  }
  EXPECT_NEAR(boxes["pitot_heat"].bottom(), boxes["landing_lights"].bottom(), 6);
}

// ---- The demonstration flight, flown by the simulated aircraft.

class DemoFlight : public ::testing::Test {
 protected:
  static constexpr double Step = 1.0 / 18;

  // The order matters: the aircraft's reset puts the state at its starting values before the
  // player starts the scenario on that same state.
  void SetUp() override {
    scenario = load_scenario(ShippedDir + "/demo_flight.toml");
    aircraft->reset(state);
    player = std::make_unique<ScenarioPlayer>(scenario);
    player->start(state, *aircraft);
  }
  double get(uint32_t token) const { return state.variables.number(token); }

  // The host's order: the aircraft moves on, then the scenario acts.
  void fly(double seconds, const std::function<void()>& each) {
    for (double t = 0; t < seconds; t += Step) {
      // Moved on first, so the aircraft and the scenario both see the time at the end of the step.
      state.time_s += Step;
      aircraft->advance(state, Step);
      player->step(state, *aircraft, Step);
      each();
    }
  }

  Scenario scenario;
  std::unique_ptr<Systems> aircraft = with_panel_behaviour(make_simulated_aircraft());
  HostState state;
  // Declared last, so it is destroyed first, while the scenario, the aircraft and the state still
  // exist.
  std::unique_ptr<ScenarioPlayer> player;
};

TEST_F(DemoFlight, MovesEveryVariableOfEveryGauge) {
  std::map<uint32_t, double> first;
  for (const GaugeBindings& g : gauge_bindings())
    for (uint32_t t : g.tokens) first[t] = get(t);
  std::set<uint32_t> moved;
  fly(scenario.duration_s, [&] {
    // Compared with the value at the start, not with the step before. A variable that moves and
    // later returns still counts, since nothing is taken out of the set.
    for (auto [t, v] : first)
      if (std::abs(get(t) - v) > 1e-9) moved.insert(t);
  });
  for (const GaugeBindings& g : gauge_bindings())
    for (uint32_t t : g.tokens) EXPECT_TRUE(moved.contains(t)) << g.module << " token " << t << " never moves";
}

TEST_F(DemoFlight, GivesEveryWarningAndLightItsMoment) {
  // A condition to be seen in flight and the total time it held. The time adds up over separate
  // spells, so it need not be one unbroken stretch.
  struct Moment {
    const char* what;
    std::function<bool()> lit;
    double seconds = 0;
  };
  auto n = [&](uint32_t t) { return get(t); };
  // The three indexer moments also need this, so an angle of attack in their ranges counts only
  // with the nose gear or the flaps far enough out.
  auto indexer_enabled = [&] { return n(token::NoseGear) >= 200 || n(token::Flaps) > 800; };
  auto airborne = [&] { return n(token::OnGround) == 0; };
  Moment moments[] = {
      {"cold and dark", [&] { return state.failures.contains(failure::PowerLost); }},
      {"fire light", [&] { return n(token::FireLeft) == 1; }},
      {"left start button lit", [&] { return n(token::StarterLeft) == 1; }},
      {"right start button lit", [&] { return n(token::StarterRight) == 1; }},
      {"both generators online", [&] { return n(token::Voltage) > 28; }},
      {"gear warning",
       [&] {
         // All six conditions must hold in the same step; meeting them at different times adds
         // nothing.
         return n(token::RightGear) < 200 && n(token::Airspeed) < 180 && n(token::Altitude) < 9500 &&
                n(token::RpmLeft) < 96 && n(token::RpmRight) < 96 && n(token::OnGround) == 0;
       }},
      {"gear in transit", [&] { return n(token::LeftGear) > 400 && n(token::LeftGear) < 14000; }},
      {"indexer: fast", [&] { return airborne() && indexer_enabled() && n(token::AngleOfAttack) > 24500; }},
      {"indexer: on speed",
       [&] { return airborne() && indexer_enabled() && n(token::AngleOfAttack) > 21000 && n(token::AngleOfAttack) < 24500; }},
      {"indexer: slow", [&] { return airborne() && indexer_enabled() && n(token::AngleOfAttack) < 21000; }},
      {"speed brake light", [&] { return n(token::SpeedBrake) > 15500; }},
      {"flaps at the 60 mark", [&] { return n(token::Flaps) > 7000 && n(token::Flaps) <= 10000; }},
      {"flaps down", [&] { return n(token::Flaps) > 10000; }},
      {"cruise on the autopilot", [&] { return n(token::ApMaster) == 1 && n(token::ApAltitude) == 1; }},
      {"Mach hold", [&] { return n(token::ApMachHold) == 1; }},
      {"nozzle closing at full power", [&] { return n(token::NozzleRight) < 0.3 && n(token::RpmRight) > 90; }},
      {"radio highlight", [&] { return state.selection != 0; }},
      {"crossfeed", [&] { return n(token::Crossfeed) != 0; }},
  };
  double airborne_s = 0, climb_rate_max = 0;
  bool landed_after_flight = false;
  // Stops a second short of the end, because the scenario loops and the last checks need the state
  // after shutdown, not that of a new start.
  fly(scenario.duration_s - 1, [&] {
    for (Moment& m : moments)
      if (m.lit()) m.seconds += Step;
    if (airborne()) {
      airborne_s += Step;
      EXPECT_GT(n(token::RpmLeft), 50) << "no engine quits in flight";
      // Ground samples count as a landing only once some airborne time has been gathered, so
      // standing on the ground before take-off does not pass for one.
      EXPECT_GT(n(token::RpmRight), 50);
    } else if (airborne_s > 0) {
      landed_after_flight = true;
    }
    // The limit of 2500 below applies after this division, so the variable itself must pass 3125.
    climb_rate_max = std::max(climb_rate_max, n(token::VerticalSpeed) / 1.25);
  });
  // At 18 steps a second, 2.5 s is about 45 steps in which the condition held.
  for (const Moment& m : moments) EXPECT_GE(m.seconds, 2.5) << m.what;
  EXPECT_GT(airborne_s, 240);
  EXPECT_TRUE(landed_after_flight);
  EXPECT_GT(climb_rate_max, 2500);
  EXPECT_EQ(n(token::RpmLeft) < 10 && n(token::RpmRight) < 10, true) << "shut down at the end";
}

// The single-needle dials over the flight: the radar altimeter from the
// ground to past 3000 ft, the vertical speed through climbs and descents, the
// angle of attack from none to past 1.0 on its dial in the flare, the
// accelerometer off 1 g in the rotation, the turns and the push-over, and the
// cabin climbing with the aircraft and coming down again.
TEST_F(DemoFlight, SweepsTheSingleNeedleDials) {
  struct Sweep {
    const char* dial;
    uint32_t token;
    double below, above;  // the token passes under the first and over the second
    // Starting values beyond any reading, so the first sample replaces both.
    double lowest = 1e300, highest = -1e300;
  } sweeps[] = {
      {"radar_height", token::RadarHeight, 1, 914},    {"climb_rate", token::VerticalSpeed, -1500, 3000},
      {"aoa_gauge", token::AngleOfAttack, 18000, 32000}, {"g_meter", token::LoadFactor, 1050, 1400},
      {"cabin_altitude", token::CabinAltitude, 500, 1000},
  };
  fly(scenario.duration_s - 1, [&] {
    for (Sweep& s : sweeps) {
      s.lowest = std::min(s.lowest, get(s.token));
      s.highest = std::max(s.highest, get(s.token));
    }
  });
  for (const Sweep& s : sweeps) {
    EXPECT_LT(s.lowest, s.below) << s.dial;
    EXPECT_GT(s.highest, s.above) << s.dial;
  }
}

TEST_F(DemoFlight, StartsTheEnginesWithTheirHeldStartButtons) {
  int left = 0, right = 0;
  {
    // Every press the whole flight performs, repeats of held buttons included.
    HostState scratch;
    auto scratch_systems = make_simulated_aircraft();
    // The range begins before zero, so a press at 0 s falls inside it.
    scenario.apply(scratch, *scratch_systems, -1, scenario.duration_s, [&](uint32_t id, uint32_t) {
      left += id == key::EngineStartLeft;
      right += id == key::EngineStartRight;
    });
  }
  EXPECT_GT(left, 20) << "held, repeating";
  EXPECT_GT(right, 20);
  bool left_running_before_right_start = false;
  fly(60, [&] {
    // Needs the right starter engaged and the left engine above 50 in the same step, which proves
    // the order of the starts and not only that both engines ran.
    if (get(token::StarterRight) == 1 && get(token::RpmLeft) > 50) left_running_before_right_start = true;
  });
  EXPECT_TRUE(left_running_before_right_start);
  EXPECT_GT(get(token::RpmLeft), 50);
  EXPECT_GT(get(token::RpmRight), 50);
}

TEST_F(DemoFlight, LoopsBackToColdAndDark) {
  EXPECT_TRUE(scenario.loop);
  fly(scenario.duration_s + 2, [] {});
  // The player's time must have started again: two seconds past the end it reads about 2, where
  // without the loop it would be beyond the scenario's length.
  EXPECT_LT(player->time_s(), 3);
  EXPECT_EQ(get(token::OnGround), 1);
  EXPECT_EQ(get(token::RpmLeft), 0);
  EXPECT_TRUE(state.failures.contains(failure::PowerLost)) << "battery off again";
  EXPECT_EQ(get(token::FuelRight), find_variable(token::FuelRight)->default_value) << "tanks full again";
}


// The fuel and electrical panel is worked as a pilot works it: fuel on before
// each start, each generator put on line once its engine runs, both tanks
// selected in turn and the crossfeed knob turned round, and all of it off
// again at shutdown; the voltmeter reads the battery, the starter's dip and
// the generators.
TEST_F(DemoFlight, WorksTheFuelAndElectricalPanel) {
  std::set<int> marker_states;
  // 99 is a start value for the minimum; if no sample qualified it would stay and fail the check
  // for less than 21.
  double fuel_start = get(token::FuelRight), volts_max = 0, volts_min_powered = 99;
  bool fuel_on_at_left_start = false, fuel_on_at_right_start = false;
  // -1 means not yet seen. `t` is raised before the first sample, so a recorded time is above zero
  // and cannot be mistaken for it.
  double first_generator_s = -1, both_generators_s = -1, t = 0;
  fly(scenario.duration_s - 1, [&] {
    t += Step;
    marker_states.insert(int(get(token::Crossfeed)));
    // Written again at each step with the starter engaged, so the last such step decides; with no
    // start at all it stays false.
    if (get(token::StarterLeft) == 1) fuel_on_at_left_start = get(token::FuelShutoffLeft) == 1;
    if (get(token::StarterRight) == 1) fuel_on_at_right_start = get(token::FuelShutoffRight) == 1;
    const double volts = get(token::Voltage);
    volts_max = std::max(volts_max, volts);
    // Samples from the first ten seconds, or with the battery switch off, are left out, so the
    // cold and dark opening cannot supply the low reading.
    if (get(token::BatterySwitch) == 1 && t > 10) volts_min_powered = std::min(volts_min_powered, volts);
    // Runs once, at the first step above 28 volts. At that moment the two generator switches must
    // differ, so exactly one of them is on.
    if (volts > 28 && first_generator_s < 0) {
      first_generator_s = t;
      EXPECT_NE(get(token::GeneratorLeftSwitch), get(token::GeneratorRightSwitch)) << "one generator first";
    }
    if (get(token::GeneratorLeftSwitch) == 1 && get(token::GeneratorRightSwitch) == 1 && both_generators_s < 0)
      both_generators_s = t;
  });
  // The set must match exactly: a position never reached fails, and so does any value other than
  // these three.
  EXPECT_EQ(marker_states, (std::set<int>{0, 1, 2})) << "both tanks selected in turn";
  int selects_left = 0, selects_right = 0, crossfeed_turns = 0;
  // Counts the key events listed in the scenario itself, apart from what the flight made of them.
  for (const ScenarioEvent& e : scenario.events) {
    if (e.kind != ScenarioEvent::Kind::KeyEvent) continue;
    selects_left += e.id == key::FuelSelectLeft;
    selects_right += e.id == key::FuelSelectRight;
    crossfeed_turns += e.id == key::CrossfeedKnob;
  }
  EXPECT_GT(selects_left, 0);
  EXPECT_GT(selects_right, 0);
  EXPECT_EQ(crossfeed_turns, 3) << "the knob round once";
  EXPECT_TRUE(fuel_on_at_left_start && fuel_on_at_right_start);
  EXPECT_GT(first_generator_s, 0);
  // Strictly later, so both switches going on in the very step that first passes 28 volts would
  // fail.
  EXPECT_GT(both_generators_s, first_generator_s);
  EXPECT_GT(volts_max, 28);
  EXPECT_LT(volts_min_powered, 21) << "the starter pulls the battery down";
  EXPECT_LT(get(token::FuelRight), fuel_start - 10) << "the right tank burns down a visible amount";
  EXPECT_EQ(get(token::FuelShutoffLeft) + get(token::FuelShutoffRight), 0) << "fuel off at shutdown";
  EXPECT_EQ(get(token::GeneratorLeftSwitch) + get(token::GeneratorRightSwitch), 0) << "generators off at shutdown";
}

}  // namespace
}  // namespace panel::testing
