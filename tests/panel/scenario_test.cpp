// The scenario format: what a file says, what is wrong with a file (by line),
// and how a scenario is performed against the systems over time.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "host/aircraft/failures.h"
#include "host/aircraft/keys.h"
#include "host/aircraft/tokens.h"
#include "host/panel/scenario.h"

namespace panel::testing {
namespace {

using Kind = ScenarioEvent::Kind;

TEST(ScenarioFormat, ReadsEventsAndTracksWithTheirLines) {
  FixtureFiles files;
  const std::string path = files.write("flight.toml", R"(duration_s = 60
loop = true

[[event]]
t = 5
key = "engine_start_left"
hold_s = 0.25
every_s = 0.1

[[event]]
t = 2
set = "battery_switch"
value = 1

[[event]]
t = 3
key = 0x10022
value = 7

[[event]]
t = 4
fail = 20

[[event]]
t = 4
repair = 21

[[event]]
t = 6
select = 4

[[event]]
t = 2
set = 23
value = 0x1850

[[track]]
token = "airspeed"
points = [[10, 0],
          [20, 100]]
)");
  const Scenario s = load_scenario(path);
  EXPECT_EQ(s.path, path);
  EXPECT_EQ(s.duration_s, 60);
  EXPECT_TRUE(s.loop);

  // One row per event in the order expected after loading. hold_s comes last and has a default, so
  // rows for events that are not held can leave it out.
  struct Expected {
    double t;
    Kind kind;
    uint32_t id;
    double value;
    int line;
    double hold_s = 0;
  };
  // In time order; events at the same time keep the file's order. A held
  // key is one event; its repeats come as time passes.
  const Expected expected[] = {
      {2, Kind::Set, token::BatterySwitch, 1, 10},   {2, Kind::Set, token::ComFrequency, 0x1850, 32},
      {3, Kind::KeyEvent, key::GearHandle, 7, 15},   {4, Kind::Fail, failure::PowerLost, 0, 20},
      {4, Kind::Repair, failure::AnnunciatorPower, 0, 24}, {5, Kind::KeyEvent, key::EngineStartLeft, 0, 4, 0.25},
      {6, Kind::Select, 4, 0, 28},
  };
  // The count has to match before the loop, which indexes expected by the position in s.events.
  ASSERT_EQ(s.events.size(), std::size(expected));
  for (size_t i = 0; i < s.events.size(); ++i) {
    // Adds the row's index to the failures reported inside this iteration, as the checks
    // themselves do not say which event they were looking at.
    SCOPED_TRACE(i);
    EXPECT_NEAR(s.events[i].time_s, expected[i].t, 1e-9);
    EXPECT_EQ(s.events[i].kind, expected[i].kind);
    EXPECT_EQ(s.events[i].id, expected[i].id);
    EXPECT_EQ(s.events[i].value, expected[i].value);
    EXPECT_EQ(s.events[i].line, expected[i].line);
    EXPECT_EQ(s.events[i].hold_s, expected[i].hold_s);
  }
  ASSERT_EQ(s.tracks.size(), 1u);
  EXPECT_EQ(s.tracks[0].token, token::Airspeed);
  EXPECT_EQ(s.tracks[0].line, 37);
  EXPECT_FALSE(s.tracks[0].step);
  // Points are kept as (time, value) pairs. The outer parentheses keep the preprocessor from
  // splitting the expression at its commas.
  EXPECT_EQ(s.tracks[0].points, (std::vector<std::pair<double, double>>{{10, 0}, {20, 100}}));
}

TEST(ScenarioFormat, AMissingFileIsNamed) {
  try {
    load_scenario("no/such/flight.toml");
    FAIL();
  } catch (const ScenarioError& e) {
    EXPECT_STREQ(e.what(), "no/such/flight.toml: no such file");
  }
}

// A type separate from the ErrorCase of the layout tests: both are in unnamed namespaces, so the
// two definitions do not clash even when linked into one program.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;  // after "f.toml:"
};

const ErrorCase ErrorCases[] = {
    {"NoDuration", "loop = true\n", "1: a scenario needs 'duration_s'"},
    {"ZeroDuration", "duration_s = 0\n", "1: duration_s must be more than 0"},
    {"DurationNotANumber", "\nduration_s = \"long\"\n", "2: duration_s must be a number"},
    {"LoopNotABoolean", "duration_s = 10\nloop = 1\n", "2: loop must be true or false"},
    {"UnknownTopLevelKey", "duration_s = 10\ndurations = 3\n", "2: unknown key 'durations' in a scenario"},
    {"EventsNotSections", "duration_s = 10\nevent = 3\n", "2: 'event' must be written as [[event]] sections"},
    {"EventWithoutTime", "duration_s = 10\n\n[[event]]\nkey = \"gear_handle\"\n", "3: an event needs 't'"},
    {"EventAfterTheEnd", "duration_s = 10\n[[event]]\nt = 11\nkey = \"gear_handle\"\n",
     "3: t = 11 lies outside the scenario (0 to 10 s)"},
    {"EventBeforeTheStart", "duration_s = 10\n[[event]]\nt = -0.5\nkey = \"gear_handle\"\n",
     "3: t = -0.5 lies outside the scenario (0 to 10 s)"},
    {"EventDoingNothing", "duration_s = 10\n[[event]]\nt = 1\n",
     "2: an event needs one of key, set, fail, repair or select"},
    {"EventDoingTwoThings", "duration_s = 10\n[[event]]\nt = 1\nkey = \"gear_handle\"\nfail = 3\n",
     "5: an event does one thing: both 'key' and 'fail'"},
    {"UnknownEventField", "duration_s = 10\n[[event]]\ntt = 1\n", "3: unknown key 'tt' in an event"},
    {"UnknownKeyEventName", "duration_s = 10\n[[event]]\nt = 1\nkey = \"gear_lever\"\n",
     "4: unknown key event 'gear_lever'"},
    {"KeyEventOutOfRange", "duration_s = 10\n[[event]]\nt = 1\nkey = -5\n", "4: key must lie from 0 to 4294967295"},
    {"KeyEventOfTheWrongType", "duration_s = 10\n[[event]]\nt = 1\nkey = 1.5\n",
     "4: key must be a key event's name or number"},
    {"NegativeHold", "duration_s = 10\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nhold_s = -1\n",
     "5: hold_s must not be negative"},
    {"ZeroRepeatInterval", "duration_s = 10\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nevery_s = 0\n",
     "5: every_s must be more than 0"},
    {"TinyRepeatInterval", "duration_s = 10\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nhold_s = 5\nevery_s = 0.0001\n",
     "6: every_s must lie from 0.01 to 86400 s"},
    {"EndlessHold", "duration_s = 10\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nhold_s = 1e300\nevery_s = 1e-10\n",
     "5: hold_s must lie from 0 to 86400 s"},
    {"HoldOnASet", "duration_s = 10\n[[event]]\nt = 1\nset = \"airspeed\"\nvalue = 2\nhold_s = 2\n",
     "6: 'hold_s' belongs to key events"},
    {"UnknownVariable", "duration_s = 10\n[[event]]\nt = 1\nset = \"airspeeed\"\nvalue = 1\n",
     "4: unknown variable 'airspeeed'"},
    {"TokenZero", "duration_s = 10\n[[event]]\nt = 1\nset = 0\nvalue = 1\n", "4: token 0 stands for no variable"},
    {"SetWithoutValue", "duration_s = 10\n[[event]]\nt = 1\nset = \"airspeed\"\n", "2: a set event needs 'value'"},
    {"FractionForARadioToken", "duration_s = 10\n[[event]]\nt = 1\nset = \"com_frequency\"\nvalue = 1.5\n",
     "5: token 23 holds whole numbers from 0 to 4294967295"},
    {"ValueOnAFailure", "duration_s = 10\n[[event]]\nt = 1\nfail = 3\nvalue = 1\n",
     "5: 'value' belongs to key and set events"},
    {"FailureKeyZero", "duration_s = 10\n[[event]]\nt = 1\nrepair = 0\n", "4: failure key 0 stands for no failure"},
    {"TrackWithoutPoints", "duration_s = 10\n\n[[track]]\ntoken = 61\n", "3: a track needs 'points'"},
    {"TrackWithoutToken", "duration_s = 10\n[[track]]\npoints = [[1, 2]]\n", "2: a track needs 'token'"},
    {"TrackPointsNotAList", "duration_s = 10\n[[track]]\ntoken = 61\npoints = 3\n",
     "4: points must be a list of [t, value] pairs"},
    {"TrackPointNotAPair", "duration_s = 10\n[[track]]\ntoken = 61\npoints = [[1, 2],\n  [3, 4, 5]]\n",
     "5: each point is a pair [t, value]"},
    {"TrackGoingBackwards", "duration_s = 10\n[[track]]\ntoken = 61\npoints = [[5, 1],\n\n  [4, 2]]\n",
     "6: point at t = 4 comes before the point at t = 5"},
    {"TrackPointAfterTheEnd", "duration_s = 10\n[[track]]\ntoken = 61\npoints = [[20, 1]]\n",
     "4: point at t = 20 lies outside the scenario (0 to 10 s)"},
    {"TrackValueNotANumber", "duration_s = 10\n[[track]]\ntoken = 61\npoints = [[2, \"fast\"]]\n",
     "4: a point's value must be a number"},
    {"UnknownTrackField", "duration_s = 10\n[[track]]\ntoken = 61\nvalues = []\n", "4: unknown key 'values' in a track"},
    {"TwoTracksForOneToken",
     "duration_s = 10\n[[track]]\ntoken = 61\npoints = [[1, 2]]\n\n[[track]]\ntoken = \"airspeed\"\npoints = [[3, 4]]\n",
     "6: token 61 already has a track (line 2)"},
};

// Makes a failing instance show its case name rather than the raw bytes of three pointers.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
class ScenarioErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Goes through a real file so that the prefix of the message is the path given to load_scenario. A
// scenario that loads without an exception runs into FAIL and counts as wrongly accepted.
TEST_P(ScenarioErrorTest, NamesTheFileTheLineAndTheProblem) {
  const ErrorCase& c = GetParam();
  FixtureFiles files;
  const std::string path = files.write("f.toml", c.text);
  try {
    load_scenario(path);
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(std::string(e.what()), path + ":" + c.message);
  }
}

// The generator turns the case's name into the test's name, so a duplicate or a character other
// than a letter, digit or underscore in the table breaks the registration.
INSTANTIATE_TEST_SUITE_P(Scenario, ScenarioErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ScenarioFormat, ASyntaxErrorIsToldWithItsLine) {
  try {
    parse_scenario("duration_s = 10\n\n[[event]\nt = 1\n", "broken.toml");
    FAIL();
  } catch (const ScenarioError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("broken.toml:3: ", 0), 0u) << e.what();
  }
}

// Systems that record what they are asked to do.
class RecordingSystems final : public Systems {
 public:
  // Sets the clock to 100 so that a test can tell a reset clock from one carried over. Failures
  // and selection are left alone here, which means a test that finds them cleared after a restart
  // has seen the player do it.
  void reset(HostState& state) override {
    ++resets;
    state.variables.clear();
    state.variables.set(token::TimeOfDay, 100);
  }
  // Notes the airspeed at the moment of the call. That reveals whether a set event at the same
  // time was performed before the key or after it.
  void key_event(HostState& state, uint32_t id, uint32_t value) override {
    keys.push_back({id, value, state.variables.number(token::Airspeed)});
  }
  // Does nothing, so the variables change only through reset, the scenario or the test itself.
  void advance(HostState&, double) override {}

  struct Key {
    uint32_t id, value;
    double airspeed_then;
    // The defaulted comparison covers the three members, airspeed included, and lets EXPECT_EQ
    // compare whole vectors of keys.
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  int resets = 0;
};

// apply performs the events later than its first time and no later than its second. Calls whose
// ranges join end to start therefore perform an event on the boundary once, neither skipping nor
// repeating it.
TEST(ScenarioApply, PerformsTheEventsAfterTheStartUpToAndIncludingTheEnd) {
  const Scenario s = parse_scenario(R"(duration_s = 10
[[event]]
t = 0
key = 0x10001
[[event]]
t = 2
key = 0x10002
[[event]]
t = 2
key = 0x10003
[[event]]
t = 3
set = "airspeed"
value = 150
[[event]]
t = 3
key = 0x10004
)", "s.toml");
  HostState state;
  RecordingSystems systems;
  // Starts below zero because the start of the range is excluded: a range from 0 would miss the
  // event at t = 0.
  s.apply(state, systems, -1, 0);
  s.apply(state, systems, 0, 1.99);
  EXPECT_EQ(systems.keys, (std::vector<RecordingSystems::Key>{{0x10001, 0, 0}}));
  s.apply(state, systems, 1.99, 2);
  // The range begins at 2, where two events lie. They were performed by the call before, so this
  // one must add nothing and the count stays at 3.
  s.apply(state, systems, 2, 2.5);
  EXPECT_EQ(systems.keys.size(), 3u);
  EXPECT_EQ(systems.keys[1].id, 0x10002u);
  EXPECT_EQ(systems.keys[2].id, 0x10003u);
  // Both the set and the key lie at 3. The set stands first in the file, so the key has to see the
  // airspeed it wrote.
  s.apply(state, systems, 2.5, 3);
  ASSERT_EQ(systems.keys.size(), 4u);
  EXPECT_EQ(systems.keys[3].airspeed_then, 150) << "the file's order among equal times";
}

// A held key is performed as time passes: the same presses at the same
// times whether the scenario is played in one stretch or frame by frame,
// interleaved with other events in time and file order, ended by the
// scenario's end; a day-long hold costs nothing up front.
struct HoldCase {
  const char* name;
  const char* text;
  // The range excludes from_s and includes to_s, as apply does.
  double from_s, to_s;
  std::vector<std::pair<uint32_t, double>> presses;  // (key event, time)
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

// In the first case the hold covers 5 to 5.25, which gives presses at 5, 5.1 and 5.2, as 5.3 is
// too late; at 5.1 the held key goes first because its event stands earlier in the file. The
// second case gives no every_s and expects a press each 0.1 s, cut off at the scenario's end
// although the hold would run to 14.8. In the third the press due at 1000 is left out, since the
// range excludes its start.
const HoldCase HoldCases[] = {
    {"RepeatsWhileHeldAmongOtherEvents",
     "duration_s = 10\n[[event]]\nt = 5\nkey = 0x10001\nhold_s = 0.25\nevery_s = 0.1\n[[event]]\nt = 5.1\nkey = 0x10002\n",
     -1, 10, {{0x10001, 5}, {0x10001, 5.1}, {0x10002, 5.1}, {0x10001, 5.2}}},
    {"EndsWithTheScenario", "duration_s = 10\n[[event]]\nt = 9.8\nkey = 0x10001\nhold_s = 5\n", -1, 10,
     {{0x10001, 9.8}, {0x10001, 9.9}, {0x10001, 10}}},
    {"ADayLongHoldRepeatsInItsWindowOnly", "duration_s = 86400\n[[event]]\nt = 0\nkey = 0x10001\nhold_s = 86400\nevery_s = 0.01\n",
     1000, 1000.035, {{0x10001, 1000.01}, {0x10001, 1000.02}, {0x10001, 1000.03}}},
};

class HeldKeys : public ::testing::TestWithParam<HoldCase> {};

// Plays the same range twice, in one call and in frames of 1/18 s, and expects the same keys in
// the same order. Parsing once and applying twice also requires that apply leaves no progress
// behind in the scenario.
TEST_P(HeldKeys, ArePressedAsTimePasses) {
  const HoldCase& c = GetParam();
  const Scenario s = parse_scenario(c.text, "s.toml");
  HostState state;
  RecordingSystems systems;
  std::vector<std::pair<uint32_t, double>> at_once, frame_by_frame;
  double now = c.from_s;
  // The callback is not told when a press was due, so the end of the range is stored as a
  // placeholder; for this run only the order and the number of presses are compared.
  s.apply(state, systems, c.from_s, c.to_s, [&](uint32_t id, uint32_t) { at_once.emplace_back(id, c.to_s); });
  for (double t = c.from_s; t < c.to_s;) {
    // The last frame is cut to end at to_s; a full frame could run past it and perform presses
    // outside the range. In the third case the range of 0.035 s is shorter than a frame, so a
    // single cut frame covers it.
    const double next = std::min(c.to_s, t + 1.0 / 18);
    now = next;
    // The lambda reads now, set just before the call, so a press is recorded with the end time of
    // the frame that performed it.
    s.apply(state, systems, t, next, [&](uint32_t id, uint32_t) { frame_by_frame.emplace_back(id, now); });
    t = next;
  }
  ASSERT_EQ(at_once.size(), c.presses.size());
  ASSERT_EQ(frame_by_frame.size(), c.presses.size());
  for (size_t i = 0; i < c.presses.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(at_once[i].first, c.presses[i].first);
    EXPECT_EQ(frame_by_frame[i].first, c.presses[i].first);
    // Performed in the frame that holds its time.
    EXPECT_GE(frame_by_frame[i].second, c.presses[i].second - 1e-9);
    // A press is recorded at its frame's end, which can lie up to one frame length after the time
    // it was due. The small margin absorbs rounding from adding up 1/18.
    EXPECT_LT(frame_by_frame[i].second, c.presses[i].second + 1.0 / 18 + 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenario, HeldKeys, ::testing::ValuesIn(HoldCases),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// The three calls cover 0 to 1, 1 to 3 and 3 to 4 s, so the state can be checked after the
// failures, after the repair and selection, and after the key.
TEST(ScenarioApply, FailuresSelectionAndTheHostsOwnKeySender) {
  const Scenario s = parse_scenario(R"(duration_s = 10
[[event]]
t = 1
fail = 20
[[event]]
t = 1
fail = 2
[[event]]
t = 2
repair = 20
[[event]]
t = 3
select = 7
[[event]]
t = 4
key = "gear_handle"
value = 1
)", "s.toml");
  HostState state;
  RecordingSystems systems;
  std::vector<std::pair<uint32_t, uint32_t>> sent;
  const KeySender send = [&](uint32_t id, uint32_t value) { sent.emplace_back(id, value); };
  s.apply(state, systems, 0, 1, send);
  // Two failures at the same time are held together in a set; the repair at 2 s then removes the
  // one it names and leaves the other.
  EXPECT_EQ(state.failures, (std::set<uint32_t>{failure::FuelQuantitySensing, failure::PowerLost}));
  s.apply(state, systems, 1, 3, send);
  EXPECT_EQ(state.failures, (std::set<uint32_t>{failure::FuelQuantitySensing}));
  EXPECT_EQ(state.selection, 7u);
  s.apply(state, systems, 3, 4, send);
  // When a sender is passed, key events go to it in place of systems.key_event, so the recorder
  // stays empty and the press is not performed twice.
  EXPECT_TRUE(systems.keys.empty());
  EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, uint32_t>>{{key::GearHandle, 1}}));
}

TEST(ScenarioApply, TracksHoldTheirVariableBetweenTheirFirstAndLastPointOnly) {
  const Scenario s = parse_scenario(R"(duration_s = 100
[[track]]
token = "airspeed"
points = [[10, 100], [20, 200], [20, 300], [30, 400]]

[[track]]
token = "com_frequency"
points = [[10, 0x1850], [20, 0x1900]]
)", "s.toml");
  HostState state;
  // Declares the variable as an integer before it is written, since the test reads and writes its
  // raw 32-bit value.
  state.variables.declare(token::ComFrequency, VarType::Integer);
  RecordingSystems systems;
  struct Case {
    double t;
    double airspeed;
    uint32_t com;
  };
  // Airspeed is interpolated between neighbouring points: at 19.99 it is 100 + 0.999 * 100 =
  // 199.9, and at 25 it is halfway from 300 to 400. The time of the last point still belongs to
  // the track, so the radio holds 0x1900 at 20 and is released after that.
  const Case cases[] = {
      {5, 77, 0x1111},      // before the first point: left to the aircraft
      {10, 100, 0x1850},
      {15, 150, 0x1850},    // a radio value steps, never a blend of digits
      {19.99, 199.9, 0x1850},
      {20, 300, 0x1900},    // two points at one time: the later holds from it
      {25, 350, 0x1111},    // the radio's track ended at 20
      {30, 400, 0x1111},
      {31, 77, 0x1111},     // after the last point: the aircraft's again
  };
  for (const Case& c : cases) {
    // Both variables get marker values before each case. If a marker survives apply, the track
    // wrote nothing; without this, a value left by the previous case could pass for the track's.
    state.variables.set(token::Airspeed, 77);
    state.variables.set_raw(token::ComFrequency, 0x1111);
    s.apply(state, systems, c.t - 0.01, c.t);
    EXPECT_NEAR(state.variables.number(token::Airspeed), c.airspeed, 1e-9) << c.t;
    EXPECT_EQ(state.variables.raw(token::ComFrequency), c.com) << c.t;
  }
  // The file says nothing about stepping; the choice was made while parsing, from the token alone,
  // before the variable was declared in any state.
  EXPECT_TRUE(s.tracks[1].step);
}

// Covers one full round and the restart. The step that crosses the end has to finish the old
// round, reset, and play the beginning of the new one, in that order.
TEST(ScenarioPlayer, LoopsFromTheParkedAircraftAndKeepsTheTimeOfDay) {
  const Scenario s = parse_scenario(R"(duration_s = 10
loop = true
[[event]]
t = 0
key = 0x10001
[[event]]
t = 9.5
fail = 3
[[event]]
t = 10
key = 0x10002
)", "s.toml");
  HostState state;
  RecordingSystems systems;
  ScenarioPlayer player(s);
  // start resets the systems and performs the events at time 0 itself, so the first step does not
  // have to.
  player.start(state, systems);
  EXPECT_EQ(systems.resets, 1);
  EXPECT_EQ(systems.keys.size(), 1u) << "the events at 0";
  // The reset of RecordingSystems would put the clock back to 100; finding 5000 after the loop
  // shows that the player carried the value across.
  state.variables.set(token::TimeOfDay, 5000);
  state.selection = 9;
  for (int i = 0; i < 9; ++i) player.step(state, systems, 1);
  EXPECT_NEAR(player.time_s(), 9, 1e-9);
  // From 9 this step reaches 10.5. It performs the failure at 9.5 and the key at 10, restarts, and
  // plays the remaining 0.5 s, including the event at 0.
  player.step(state, systems, 1.5);
  EXPECT_NEAR(player.time_s(), 0.5, 1e-9);
  EXPECT_EQ(systems.resets, 2);
  EXPECT_TRUE(state.failures.empty()) << "cleared for the new round";
  EXPECT_EQ(state.selection, 0u);
  EXPECT_EQ(state.variables.number(token::TimeOfDay), 5000) << "the clock runs on";
  ASSERT_EQ(systems.keys.size(), 3u);
  EXPECT_EQ(systems.keys[1].id, 0x10002u) << "the end is performed before the restart";
  EXPECT_EQ(systems.keys[2].id, 0x10001u) << "and the start again after it";
  EXPECT_FALSE(player.finished());
}

// The second step would reach 3 s but the scenario ends at 2, where its event is still performed.
// The later step of 5 s must change nothing: one key and one reset, both from before the finish.
TEST(ScenarioPlayer, WithoutLoopItFinishesAndStaysFinished) {
  const Scenario s = parse_scenario("duration_s = 2\n[[event]]\nt = 2\nkey = 0x10001\n", "s.toml");
  HostState state;
  RecordingSystems systems;
  ScenarioPlayer player(s);
  player.start(state, systems);
  player.step(state, systems, 1.5);
  EXPECT_FALSE(player.finished());
  player.step(state, systems, 1.5);
  EXPECT_TRUE(player.finished());
  player.step(state, systems, 5);
  EXPECT_EQ(systems.keys.size(), 1u);
  EXPECT_EQ(systems.resets, 1);
}

}  // namespace
}  // namespace panel::testing
