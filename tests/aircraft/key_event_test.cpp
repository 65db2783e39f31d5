// The aircraft's answer to every key event the gauges send: the state before,
// the event, the state after. Every variable the case does not name must be
// left as it was.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/aircraft/keys.h"
#include "host/aircraft/registry.h"
#include "host/aircraft/systems.h"
#include "host/aircraft/tokens.h"

namespace panel::testing {
namespace {

using namespace token;
using Values = std::vector<std::pair<uint32_t, double>>;
// Marks a case that must leave the selection alone. It cannot be mistaken for a real expectation,
// since the selections in the table run from 4 to 21.
constexpr uint32_t Unchanged = ~0u;
// Without it a selected 0.57 would show as 56, because 0.57 * 100 falls just short of 57 in
// doubles. The comparison below allows 1e-12, a thousand times finer than this, so a step that
// forgets the margin fails its case.
constexpr double Hair = 1e-9;  // the selected Mach is kept this far above its hundredth

// One row of the table. The event is applied to a freshly reset aircraft with `before` laid over
// it, and the result is compared with that same state with `after` laid over it.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores, as googletest requires.
  const char* name;
  uint32_t event;
  // Variables not named here keep their reset defaults, and some cases lean on that: the starter
  // cases run because the bus has battery power after a reset, and StartWithoutPowerDoesNothing
  // has to take it away.
  Values before;
  // Only what changes needs an entry. SpeedHoldOnKeepsTheSelectedSpeed names ApSpeedHold alone,
  // yet the selected 250 is still checked, because unnamed variables are compared with their
  // values before the event.
  Values after;
  // The default lets the cases outside the radios leave this field out.
  uint32_t selection = Unchanged;  // the radio-tuning selection afterwards
};

// Frequencies are decimal digits held in hex, without the leading hundred: 0x1850 is 118.50 MHz.
// ComWholeUp at 0x3697 passes 136 and returns to 118 with the fraction kept, giving 0x1897. From
// 0x0000 the value is first brought to 118 and then stepped, giving 0x1900. The Mach variable is
// scaled by 20480 but the selected Mach is not, so 0.62 * 20480 flown becomes 0.62 selected.
// Engaging speed hold at 88.3 knots selects 88, below the 100 where the down selector stops, so
// engaging does not apply that limit.
const Case Cases[] = {
    // Gear, lights, pitot heat.
    {"GearHandleUp", key::GearHandle, {{GearHandle, 1}}, {{GearHandle, 0}}},
    {"GearHandleDown", key::GearHandle, {{GearHandle, 0}}, {{GearHandle, 1}}},
    {"LandingLightsOn", key::LandingLights, {{LandingLightsSwitch, 0}}, {{LandingLightsSwitch, 1}}},
    {"LandingLightsOff", key::LandingLights, {{LandingLightsSwitch, 1}}, {{LandingLightsSwitch, 0}}},
    {"PitotHeatOn", key::PitotHeat, {{PitotHeatSwitch, 0}}, {{PitotHeatSwitch, 1}}},
    {"PitotHeatOff", key::PitotHeat, {{PitotHeatSwitch, 1}}, {{PitotHeatSwitch, 0}}},

    // Generators toggle; the shutoff levers set by halves.
    {"GeneratorLeftOn", key::GeneratorLeft, {{GeneratorLeftSwitch, 0}}, {{GeneratorLeftSwitch, 1}}},
    {"GeneratorLeftOff", key::GeneratorLeft, {{GeneratorLeftSwitch, 1}}, {{GeneratorLeftSwitch, 0}}},
    {"GeneratorRightOn", key::GeneratorRight, {{GeneratorRightSwitch, 0}}, {{GeneratorRightSwitch, 1}}},
    {"ShutoffLeftOpen", key::FuelShutoffLeftOpen, {{FuelShutoffLeft, 0}}, {{FuelShutoffLeft, 1}}},
    {"ShutoffLeftOpenAgainStaysOpen", key::FuelShutoffLeftOpen, {{FuelShutoffLeft, 1}}, {{FuelShutoffLeft, 1}}},
    {"ShutoffLeftClose", key::FuelShutoffLeftClose, {{FuelShutoffLeft, 1}}, {{FuelShutoffLeft, 0}}},
    {"ShutoffLeftCloseAgainStaysClosed", key::FuelShutoffLeftClose, {{FuelShutoffLeft, 0}}, {{FuelShutoffLeft, 0}}},
    {"ShutoffRightOpen", key::FuelShutoffRightOpen, {{FuelShutoffRight, 0}}, {{FuelShutoffRight, 1}}},
    {"ShutoffRightClose", key::FuelShutoffRightClose, {{FuelShutoffRight, 1}}, {{FuelShutoffRight, 0}}},

    // The fuel management panel's three controls and the selector they share.
    {"SelectLeftFromOff", key::FuelSelectLeft, {{Crossfeed, 0}}, {{Crossfeed, 1}}},
    {"SelectLeftAgainTurnsOff", key::FuelSelectLeft, {{Crossfeed, 1}}, {{Crossfeed, 0}}},
    {"SelectLeftFromRight", key::FuelSelectLeft, {{Crossfeed, 2}}, {{Crossfeed, 1}}},
    {"SelectRightFromOff", key::FuelSelectRight, {{Crossfeed, 0}}, {{Crossfeed, 2}}},
    {"SelectRightAgainTurnsOff", key::FuelSelectRight, {{Crossfeed, 2}}, {{Crossfeed, 0}}},
    {"KnobOffToLeft", key::CrossfeedKnob, {{Crossfeed, 0}}, {{Crossfeed, 1}}},
    {"KnobLeftToRight", key::CrossfeedKnob, {{Crossfeed, 1}}, {{Crossfeed, 2}}},
    {"KnobRightToOff", key::CrossfeedKnob, {{Crossfeed, 2}}, {{Crossfeed, 0}}},

    // Autopilot modes.
    {"ApMasterOn", key::ApMaster, {{ApMaster, 0}}, {{ApMaster, 1}}},
    {"ApMasterOffDropsItsModesButNotYawDamperOrAutothrottle", key::ApMaster,
     {{ApMaster, 1}, {ApHeading, 1}, {ApAltitude, 1}, {YawDamper, 1}, {ApSpeedHold, 1}},
     {{ApMaster, 0}, {ApHeading, 0}, {ApAltitude, 0}, {ApNav, 0}}},
    {"HeadingOnDropsNav", key::ApHeading, {{ApHeading, 0}, {ApNav, 1}}, {{ApHeading, 1}, {ApNav, 0}}},
    {"HeadingOff", key::ApHeading, {{ApHeading, 1}}, {{ApHeading, 0}}},
    {"NavOnDropsHeading", key::ApNav, {{ApNav, 0}, {ApHeading, 1}}, {{ApNav, 1}, {ApHeading, 0}}},
    {"AltitudeHoldOnEndsTheSelectedClimb", key::ApAltitude, {{ApAltitude, 0}, {ApSelectedVerticalSpeed, 1500}},
     {{ApAltitude, 1}, {ApSelectedVerticalSpeed, 0}}},
    {"AltitudeHoldOff", key::ApAltitude, {{ApAltitude, 1}, {ApSelectedVerticalSpeed, 0}}, {{ApAltitude, 0}}},
    {"YawDamperOn", key::YawDamper, {{YawDamper, 0}}, {{YawDamper, 1}}},
    {"SpeedHoldOnKeepsTheSelectedSpeed", key::ApSpeedHold, {{ApSpeedHold, 0}, {ApSelectedSpeed, 250}},
     {{ApSpeedHold, 1}}},
    {"SpeedHoldFromMachHoldTakesTheSpeedFlown", key::ApSpeedHold,
     {{ApSpeedHold, 0}, {ApMachHold, 1}, {ApSelectedSpeed, 250}, {Airspeed, 213.4}},
     {{ApSpeedHold, 1}, {ApMachHold, 0}, {ApSelectedSpeed, 213}}},
    {"SpeedHoldWithNoSpeedSelectedTakesTheSpeedFlown", key::ApSpeedHold,
     {{ApSpeedHold, 0}, {ApSelectedSpeed, 0}, {Airspeed, 88.3}}, {{ApSpeedHold, 1}, {ApSelectedSpeed, 88}}},
    {"SpeedHoldOff", key::ApSpeedHold, {{ApSpeedHold, 1}}, {{ApSpeedHold, 0}}},
    {"MachHoldFromSpeedHoldTakesTheMachFlown", key::ApMachHold,
     {{ApMachHold, 0}, {ApSpeedHold, 1}, {Mach, 0.62 * 20480}},
     {{ApMachHold, 1}, {ApSpeedHold, 0}, {ApSelectedMach, 0.62 + Hair}}},
    {"MachHoldOnKeepsTheSelectedMach", key::ApMachHold, {{ApMachHold, 0}, {ApSelectedMach, 0.7}}, {{ApMachHold, 1}}},

    // Autopilot selectors.
    {"SpeedUp", key::ApSpeedUp, {{ApSelectedSpeed, 250}}, {{ApSelectedSpeed, 251}}},
    {"SpeedUpFromAFractionGoesToTheNextWholeKnot", key::ApSpeedUp, {{ApSelectedSpeed, 250.6}}, {{ApSelectedSpeed, 251}}},
    {"SpeedUpStopsAt399", key::ApSpeedUp, {{ApSelectedSpeed, 399}}, {{ApSelectedSpeed, 399}}},
    {"SpeedDown", key::ApSpeedDown, {{ApSelectedSpeed, 250}}, {{ApSelectedSpeed, 249}}},
    {"SpeedDownStopsAt100", key::ApSpeedDown, {{ApSelectedSpeed, 100}}, {{ApSelectedSpeed, 100}}},
    {"MachUp", key::ApMachUp, {{ApSelectedMach, 0.70}}, {{ApSelectedMach, 0.71 + Hair}}},
    {"MachUpStopsAt95", key::ApMachUp, {{ApSelectedMach, 0.95 + Hair}}, {{ApSelectedMach, 0.95 + Hair}}},
    {"MachDown", key::ApMachDown, {{ApSelectedMach, 0.58 + Hair}}, {{ApSelectedMach, 0.57 + Hair}}},
    {"MachDownStopsAt40", key::ApMachDown, {{ApSelectedMach, 0.40 + Hair}}, {{ApSelectedMach, 0.40 + Hair}}},
    {"VerticalSpeedUp", key::ApVerticalSpeedUp, {{ApSelectedVerticalSpeed, 0}}, {{ApSelectedVerticalSpeed, 100}}},
    {"VerticalSpeedUpFromBetweenSteps", key::ApVerticalSpeedUp, {{ApSelectedVerticalSpeed, 150}},
     {{ApSelectedVerticalSpeed, 200}}},
    {"VerticalSpeedDownFromBetweenSteps", key::ApVerticalSpeedDown, {{ApSelectedVerticalSpeed, 150}},
     {{ApSelectedVerticalSpeed, 100}}},
    {"VerticalSpeedDownIntoDescent", key::ApVerticalSpeedDown, {{ApSelectedVerticalSpeed, 0}},
     {{ApSelectedVerticalSpeed, -100}}},
    {"VerticalSpeedUpStopsAt6000", key::ApVerticalSpeedUp, {{ApSelectedVerticalSpeed, 6000}},
     {{ApSelectedVerticalSpeed, 6000}}},
    {"VerticalSpeedDownStopsAtMinus8000", key::ApVerticalSpeedDown, {{ApSelectedVerticalSpeed, -8000}},
     {{ApSelectedVerticalSpeed, -8000}}},
    {"HeadingBugRightWrapsTo1", key::ApHeadingBugUp, {{ApHeadingBug, 360}}, {{ApHeadingBug, 1}}},
    {"HeadingBugLeftWrapsTo360", key::ApHeadingBugDown, {{ApHeadingBug, 1}}, {{ApHeadingBug, 360}}},
    {"HeadingBugRight", key::ApHeadingBugUp, {{ApHeadingBug, 90}}, {{ApHeadingBug, 91}}},
    {"SelectedAltitudeUp", key::ApAltitudeUp, {{ApSelectedAltitude, 10000}}, {{ApSelectedAltitude, 10100}}},
    {"SelectedAltitudeUpStopsAt45000", key::ApAltitudeUp, {{ApSelectedAltitude, 45000}}, {{ApSelectedAltitude, 45000}}},
    {"SelectedAltitudeDownStopsAt0", key::ApAltitudeDown, {{ApSelectedAltitude, 0}}, {{ApSelectedAltitude, 0}}},

    // Altimeter setting.
    {"BaroUp", key::BaroUp, {{BaroSetting, 1013}}, {{BaroSetting, 1014}}},
    {"BaroUpFromAFraction", key::BaroUp, {{BaroSetting, 1013.25}}, {{BaroSetting, 1014}}},
    {"BaroDown", key::BaroDown, {{BaroSetting, 1013}}, {{BaroSetting, 1012}}},
    {"BaroUpStopsAt1050", key::BaroUp, {{BaroSetting, 1050}}, {{BaroSetting, 1050}}},
    {"BaroDownStopsAt950", key::BaroDown, {{BaroSetting, 950}}, {{BaroSetting, 950}}},

    // Radios: each step selects its digit group for the highlight.
    {"ComWholeUp", key::ComWholeUp, {{ComFrequency, 0x1850}}, {{ComFrequency, 0x1950}}, 4},
    {"ComWholeUpWrapsToTheBandBottom", key::ComWholeUp, {{ComFrequency, 0x3697}}, {{ComFrequency, 0x1897}}, 4},
    {"ComWholeDownWrapsToTheBandTop", key::ComWholeDown, {{ComFrequency, 0x1850}}, {{ComFrequency, 0x3650}}, 4},
    {"ComFractionUpTo025", key::ComFractionUp, {{ComFrequency, 0x1800}}, {{ComFrequency, 0x1802}}, 5},
    {"ComFractionUpTo050", key::ComFractionUp, {{ComFrequency, 0x1802}}, {{ComFrequency, 0x1805}}, 5},
    {"ComFractionUpTo075", key::ComFractionUp, {{ComFrequency, 0x1805}}, {{ComFrequency, 0x1807}}, 5},
    {"ComFractionUpTo100", key::ComFractionUp, {{ComFrequency, 0x1807}}, {{ComFrequency, 0x1810}}, 5},
    {"ComFractionUpWrapsWithoutCarry", key::ComFractionUp, {{ComFrequency, 0x3697}}, {{ComFrequency, 0x3600}}, 5},
    {"ComFractionDownWrapsWithoutCarry", key::ComFractionDown, {{ComFrequency, 0x1800}}, {{ComFrequency, 0x1897}}, 5},
    {"ComOutOfBandComesToTheBand", key::ComWholeUp, {{ComFrequency, 0x0000}}, {{ComFrequency, 0x1900}}, 4},
    {"Nav1WholeUpWraps", key::Nav1WholeUp, {{Nav1Frequency, 0x1795}}, {{Nav1Frequency, 0x0895}}, 6},
    {"Nav1WholeDownWraps", key::Nav1WholeDown, {{Nav1Frequency, 0x0800}}, {{Nav1Frequency, 0x1700}}, 6},
    {"Nav1FractionUpWraps", key::Nav1FractionUp, {{Nav1Frequency, 0x0895}}, {{Nav1Frequency, 0x0800}}, 7},
    {"Nav1FractionDownWraps", key::Nav1FractionDown, {{Nav1Frequency, 0x0800}}, {{Nav1Frequency, 0x0895}}, 7},
    {"Nav1FractionUpBy50kHz", key::Nav1FractionUp, {{Nav1Frequency, 0x1090}}, {{Nav1Frequency, 0x1095}}, 7},
    {"Nav2WholeUp", key::Nav2WholeUp, {{Nav2Frequency, 0x1380}}, {{Nav2Frequency, 0x1480}}, 8},
    {"Nav2WholeDown", key::Nav2WholeDown, {{Nav2Frequency, 0x1380}}, {{Nav2Frequency, 0x1280}}, 8},
    {"Nav2FractionDown", key::Nav2FractionDown, {{Nav2Frequency, 0x1380}}, {{Nav2Frequency, 0x1375}}, 9},
    {"Nav2FractionUp", key::Nav2FractionUp, {{Nav2Frequency, 0x1380}}, {{Nav2Frequency, 0x1385}}, 9},
    {"NdbHundredsUp", key::NdbDigit1Up, {{NdbFrequency, 0x0344}}, {{NdbFrequency, 0x0444}}, 19},
    {"NdbHundredsWrapsTo1", key::NdbDigit1Up, {{NdbFrequency, 0x0944}}, {{NdbFrequency, 0x0144}}, 19},
    {"NdbTensWraps", key::NdbDigit2Up, {{NdbFrequency, 0x0394}}, {{NdbFrequency, 0x0304}}, 20},
    {"NdbUnitsWraps", key::NdbDigit3Up, {{NdbFrequency, 0x0349}}, {{NdbFrequency, 0x0340}}, 21},
    {"TransponderFirstWraps", key::TransponderDigit1Up, {{TransponderCode, 0x7000}}, {{TransponderCode, 0x0000}}, 10},
    {"TransponderSecondUp", key::TransponderDigit2Up, {{TransponderCode, 0x1200}}, {{TransponderCode, 0x1300}}, 11},
    {"TransponderThirdWraps", key::TransponderDigit3Up, {{TransponderCode, 0x1270}}, {{TransponderCode, 0x1200}}, 12},
    {"TransponderFourthWraps", key::TransponderDigit4Up, {{TransponderCode, 0x1237}}, {{TransponderCode, 0x1230}}, 13},

    // Start buttons: the starter runs while the bus has power and the engine
    // is below the starter's cut-out.
    {"StartLeftRunsTheStarter", key::EngineStartLeft, {{StarterLeft, 0}}, {{StarterLeft, 1}}},
    {"StartRightRunsTheStarter", key::EngineStartRight, {{StarterRight, 0}}, {{StarterRight, 1}}},
    {"StartWithoutPowerDoesNothing", key::EngineStartLeft, {{BatterySwitch, 0}, {Voltage, 0}}, {{StarterLeft, 0}}},
    {"StartOnARunningEngineDoesNothing", key::EngineStartRight, {{RpmRight, 60}}, {{StarterRight, 0}}},
};

// googletest finds this by argument lookup, so it must stay in the same namespace as Case. Without
// it a failure would print the struct as raw bytes instead of the case's name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
// Holds nothing itself: each test builds its own aircraft and state, so no case can depend on one
// that ran before it.
class KeyEventTest : public ::testing::TestWithParam<Case> {};

// Catches side effects as well as wrong results: after the event every variable in the registry is
// compared, whether or not the case mentions it.
TEST_P(KeyEventTest, ChangesExactlyWhatItShould) {
  const Case& c = GetParam();
  auto aircraft = with_panel_behaviour(make_simulated_aircraft());
  HostState state;
  aircraft->reset(state);
  // A value no case expects. Starting from 0 instead would hide an event that wrongly clears the
  // selection.
  state.selection = 99;
  // Has to come after the reset, which puts every registered variable back to its default.
  for (auto [token, value] : c.before) state.variables.set(token, value);
  std::map<uint32_t, double> snapshot;
  // Taken after `before` is applied and read back from the store, so it holds the values as the
  // store gives them rather than as the table writes them.
  for (const VariableInfo& v : variable_registry()) snapshot[v.token] = state.variables.number(v.token);

  // No time is advanced afterwards. A single step would move the clock and other simulated values,
  // and the comparison could no longer blame a change on the event.
  aircraft->key_event(state, c.event, 0);

  std::map<uint32_t, double> expected = snapshot;
  // Overwrites the snapshot where the case expects a new value; what is left over is the demand
  // that nothing else moved.
  for (auto [token, value] : c.after) expected[token] = value;
  for (auto [token, value] : expected) {
    // Used for the name in a failure message. find_variable gives null for an unknown token, so a
    // case may name only registered ones.
    const VariableInfo* info = find_variable(token);
    // The tolerance absorbs rounding in values such as 0.71 + Hair, while staying far too small to
    // hide a missing Hair.
    EXPECT_NEAR(state.variables.number(token), value, 1e-12) << info->name;
  }
  // Radio steps must report their digit group; for every other event the planted 99 must still be
  // there.
  EXPECT_EQ(state.selection, c.selection == Unchanged ? 99u : c.selection);
}

// The events toggle or step from the aircraft's own state, so the number sent along must not
// matter. This compares two runs with each other and says nothing about whether the result is
// right; the test above does that.
TEST_P(KeyEventTest, IgnoresTheValueItCarries) {
  const Case& c = GetParam();
  // Two aircraft with two states, so neither run can see anything the other left behind.
  auto zero = with_panel_behaviour(make_simulated_aircraft()), one = with_panel_behaviour(make_simulated_aircraft());
  HostState a, b;
  zero->reset(a);
  one->reset(b);
  for (auto [token, value] : c.before) {
    a.variables.set(token, value);
    b.variables.set(token, value);
  }
  zero->key_event(a, c.event, 0);
  one->key_event(b, c.event, 1);
  // Exact equality is fair here: both runs start alike and should do the same arithmetic, so even
  // a difference in the last bit would mean the value was used.
  for (const VariableInfo& v : variable_registry())
    EXPECT_EQ(a.variables.number(v.token), b.variables.number(v.token)) << v.name;
}

// Runs both tests above for every row, under names such as
// Aircraft/KeyEventTest.ChangesExactlyWhatItShould/GearHandleUp, so one case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Aircraft, KeyEventTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// An event the aircraft does not handle must fall through without touching a variable.
TEST(KeyEvents, UnknownEventChangesNothing) {
  auto aircraft = with_panel_behaviour(make_simulated_aircraft());
  HostState state;
  aircraft->reset(state);
  std::map<uint32_t, double> before;
  for (const VariableInfo& v : variable_registry()) before[v.token] = state.variables.number(v.token);
  // No gauge in the bindings sends 0x10001. It carries 1 rather than 0, so a handler that stored
  // the value somewhere would be more likely to show.
  aircraft->key_event(state, 0x10001, 1);
  for (const VariableInfo& v : variable_registry()) EXPECT_EQ(state.variables.number(v.token), before[v.token]) << v.name;
}

}  // namespace
}  // namespace panel::testing
