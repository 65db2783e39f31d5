// The aircraft over time: gear transit, engine starts, electrics, fuel, the
// clock, fire, icing, the autopilot, take-off and landing.
#include <algorithm>
#include <cmath>

#include "aircraft_fixture.h"
#include "host/aircraft/failures.h"

namespace panel::testing {
namespace {

using namespace token;

using Gear = AircraftTest;

TEST_F(Gear, RetractsAndExtendsThroughTransitOverSeveralSeconds) {
  // cruise() leaves the gear up, so the legs are then set back to 16384, fully down, and the
  // handle to 1. The press can then toggle it to up.
  cruise(3000, 200);
  set({{GearHandle, 1}, {NoseGear, 16384}, {LeftGear, 16384}, {RightGear, 16384}});
  press(key::GearHandle);
  EXPECT_EQ(get(GearHandle), 0);
  double previous = get(LeftGear);
  bool pump_ran = false;
  run(2, [&](double) {
    // The leg may pause but must never travel back towards down during a retraction.
    EXPECT_LE(get(LeftGear), previous);
    previous = get(LeftGear);
    // Latched, because the pump need not run during every step of the two seconds.
    pump_ran = pump_ran || get(AuxHydraulicPump) > 14;
  });
  EXPECT_TRUE(pump_ran) << "the electric pump helps while the gear moves";
  EXPECT_GT(get(LeftGear), 400) << "in transit: red lamps";
  EXPECT_LT(get(LeftGear), 14000);
  // Now 5.5 s after the handle moved, chosen to fall between the nose leg's arrival and that of
  // the main legs.
  run(3.5);
  EXPECT_EQ(get(NoseGear), 0) << "the nose leg is the quickest";
  EXPECT_GT(get(LeftGear), 0);
  run(3);
  EXPECT_EQ(get(LeftGear), 0);
  EXPECT_EQ(get(RightGear), 0);
  EXPECT_EQ(get(AuxHydraulicPump), 0) << "nothing moves, the pump rests";

  press(key::GearHandle);
  run(1);
  EXPECT_GT(get(RightGear), 200) << "the gear warning reads the right leg coming down";
  run(7.5);
  for (uint32_t leg : {NoseGear, LeftGear, RightGear}) EXPECT_EQ(get(leg), 16384) << leg;
}

// The reset state is parked, so the handle moves but the legs must not follow it.
TEST_F(Gear, StaysDownWithWeightOnTheWheels) {
  press(key::GearHandle);
  EXPECT_EQ(get(GearHandle), 0);
  run(10);
  for (uint32_t leg : {NoseGear, LeftGear, RightGear}) EXPECT_EQ(get(leg), 16384) << leg;
  EXPECT_EQ(get(OnGround), 1);
}

TEST_F(Gear, DoesNotMoveWithoutHydraulicPressure) {
  set({{Altitude, 3000}, {Airspeed, 180}, {BatterySwitch, 0}});
  // With no engine turning and the battery off nothing feeds the hydraulics. This second lets the
  // supply fall before the handle is moved.
  run(1);
  press(key::GearHandle);
  run(10);
  EXPECT_EQ(get(LeftGear), 16384);
}

using EngineStart = AircraftTest;

// Follows one start through light-off, starter cut-out and settling at idle, sampled after every
// step because the events lie between the checks. The shutoff is opened first, as without fuel the
// engine would only be motored. The button stays down for the full 12 s, so the repeats after the
// cut-out must not engage the starter again.
TEST_F(EngineStart, AHeldButtonRunsTheStarterUntilTheEngineCarriesOn) {
  press(key::FuelShutoffLeftOpen);
  double peak_egt = 0, rpm_at_cutout = 0, rpm_at_light_off = 0;
  bool was_starting = false;
  hold(key::EngineStartLeft, 12, [&](double) {
    peak_egt = std::max(peak_egt, get(EgtLeft));
    // Zero stands for not seen yet, so only the first step with fuel flowing is recorded.
    if (rpm_at_light_off == 0 && get(FuelFlowLeft) > 0) rpm_at_light_off = get(RpmLeft);
    // Catches the step where the starter goes from running to stopped, which needs its state from
    // the step before.
    if (was_starting && get(StarterLeft) == 0 && rpm_at_cutout == 0) rpm_at_cutout = get(RpmLeft);
    was_starting = get(StarterLeft) == 1;
  });
  EXPECT_NEAR(rpm_at_light_off, 12, 1.5) << "fuel lights at 12 percent";
  EXPECT_NEAR(rpm_at_cutout, 45, 1.0) << "the starter lets go at 45 percent while the button is still held";
  EXPECT_GT(peak_egt, 1000) << "a start runs hot before it settles";
  EXPECT_EQ(get(StarterRight), 0);
  run(25);
  EXPECT_NEAR(get(RpmLeft), 56, 1.0);
  EXPECT_NEAR(get(EgtLeft), 880, 25);
  // 144 square inches make a square foot, so 44 pounds per square inch reads as 6336.
  EXPECT_NEAR(get(OilPressureLeft) / 144, 44, 3) << "pounds per square foot";
  EXPECT_NEAR(get(FuelFlowLeft), 345, 20);
  EXPECT_EQ(get(RpmRight), 0);
}

// The starter alone tops out near 24 percent, below the cut-out at 45, so it must be running after
// every step of the hold, including the 0.4 s before the first repeat.
TEST_F(EngineStart, WithoutFuelTheStarterOnlyMotorsTheEngine) {
  double top_rpm = 0;
  hold(key::EngineStartRight, 10, [&](double) {
    top_rpm = std::max(top_rpm, get(RpmRight));
    EXPECT_EQ(get(FuelFlowRight), 0);
    EXPECT_EQ(get(StarterRight), 1);
  });
  EXPECT_NEAR(top_rpm, 24, 1.0);
  EXPECT_LT(get(EgtLeft), 100);
  run(1);
  EXPECT_EQ(get(StarterRight), 0) << "released: the starter stops";
  run(60);
  EXPECT_EQ(get(RpmRight), 0);
}

TEST_F(EngineStart, ReleasedTooEarlyTheStartHangsAndTheFlameGoesOut) {
  press(key::FuelShutoffRightOpen);
  // Four seconds is long enough to pass light-off but too short to reach the speed where the
  // engine can carry on alone.
  hold(key::EngineStartRight, 4);
  const double at_release = get(RpmRight);
  EXPECT_GT(get(FuelFlowRight), 0);
  EXPECT_LT(at_release, 40);
  double top = 0;
  run(30, [&](double) { top = std::max(top, get(RpmRight)); });
  EXPECT_LT(top, 40) << "below self-sustaining speed it cannot accelerate alone";
  EXPECT_EQ(get(FuelFlowRight), 0) << "flamed out";
  EXPECT_LT(get(RpmRight), 10);
}

// A press has to keep the starter going past the 0.4 s before the host's first repeat, yet run out
// within a second when no repeat comes.
TEST_F(EngineStart, OneClickRunsTheStarterOnlyBriefly) {
  press(key::EngineStartLeft);
  EXPECT_EQ(get(StarterLeft), 1);
  run(1);
  EXPECT_EQ(get(StarterLeft), 0);
}

using Electrics = AircraftTest;

// The battery gives about 24.2 volts and a generator 28.5, so the voltage shows which of them
// feeds the bus. The aircraft raises PowerLost itself when the bus dies and withdraws it when
// power returns.
TEST_F(Electrics, BatteryGeneratorsAndThePowerFailure) {
  EXPECT_NEAR(get(Voltage), 24.2, 0.3);
  set({{BatterySwitch, 0}});
  run(2);
  EXPECT_EQ(get(Voltage), 0);
  EXPECT_TRUE(state.failures.contains(failure::PowerLost)) << "a dead bus darkens lamps and electric dials";
  set({{BatterySwitch, 1}});
  run(3);
  EXPECT_NEAR(get(Voltage), 24.2, 0.1);
  EXPECT_FALSE(state.failures.contains(failure::PowerLost));

  set({{FuelShutoffLeft, 1}, {RpmLeft, 60}});
  run(5);
  EXPECT_NEAR(get(Voltage), 24.2, 0.1) << "generator switch still off";
  press(key::GeneratorLeft);
  run(3);
  EXPECT_NEAR(get(Voltage), 28.5, 0.1);
  set({{BatterySwitch, 0}});
  run(3);
  EXPECT_NEAR(get(Voltage), 28.5, 0.1) << "the generator carries the bus alone";
}

// The aircraft may withdraw only a PowerLost it raised itself. One inserted from outside must
// survive with the bus alive, and once erased it must not come back.
TEST_F(Electrics, APowerFailureSetByHandStaysWhileThereIsPower) {
  state.failures.insert(failure::PowerLost);
  run(10);
  EXPECT_TRUE(state.failures.contains(failure::PowerLost));
  state.failures.erase(failure::PowerLost);
  run(1);
  EXPECT_FALSE(state.failures.contains(failure::PowerLost));
}

using Fuel = AircraftTest;

TEST_F(Fuel, TanksEmptyAsTheEnginesBurnAndCrossfeedChangesTheTank) {
  set({{FuelShutoffLeft, 1}, {FuelShutoffRight, 1}, {RpmLeft, 60}, {RpmRight, 60}});
  // Lets the engines settle from the 60 percent they were set to before the tanks are measured.
  run(10);
  const double left = get(FuelLeft), right = get(FuelRight);
  double burnt_left = 0, burnt_right = 0;
  run(60, [&](double) {
    // Turns an hourly flow into the amount one step takes from the tank. A flow of 345 comes to
    // 345 / 6.7 / 3600, about 0.0143 a second or 0.86 over the minute.
    burnt_left += get(FuelFlowLeft) / 6.7 / 3600 * Step;
    burnt_right += get(FuelFlowRight) / 6.7 / 3600 * Step;
  });
  EXPECT_NEAR(left - get(FuelLeft), burnt_left, 0.01);
  EXPECT_NEAR(right - get(FuelRight), burnt_right, 0.01);
  EXPECT_GT(burnt_left, 0.5);

  press(key::FuelSelectRight);
  const double left_now = get(FuelLeft), right_now = get(FuelRight);
  run(60);
  EXPECT_EQ(get(FuelLeft), left_now) << "both engines feed from the right tank";
  // Two engines on one tank should take about twice what one took before; 1.5 leaves room for the
  // flow to vary.
  EXPECT_GT(right_now - get(FuelRight), 1.5 * burnt_right);
}

TEST_F(Fuel, ClosingTheShutoffStopsTheEngine) {
  set({{FuelShutoffLeft, 1}, {RpmLeft, 60}});
  run(5);
  EXPECT_GT(get(FuelFlowLeft), 300);
  press(key::FuelShutoffLeftClose);
  run(30);
  EXPECT_EQ(get(FuelFlowLeft), 0);
  EXPECT_LT(get(RpmLeft), 2);
}

// So little fuel lasts less than a tenth of a second at idle flow. The tank must stop at exactly 0
// and not go below it.
TEST_F(Fuel, AnEmptyFeedingTankStopsTheEngine) {
  set({{FuelShutoffLeft, 1}, {RpmLeft, 60}, {FuelLeft, 0.001}});
  run(30);
  EXPECT_EQ(get(FuelLeft), 0);
  EXPECT_EQ(get(FuelFlowLeft), 0);
}

using Clock = AircraftTest;

TEST_F(Clock, RunsFromTheTimeOfDay) {
  // The clock starts at 9:30, so this leads to 9:31:30.5. The second is cut to 30, while the
  // minute and hour keep their fractions.
  run(90.5);
  EXPECT_EQ(get(Second), 30) << "whole seconds";
  EXPECT_NEAR(get(Minute), 31.5 + 0.5 / 60, 1e-6) << "the minute hand sweeps";
  EXPECT_NEAR(get(Hour), 9.5 + 90.5 / 3600, 1e-6);
}

TEST_F(Clock, WrapsAtMidnightAndTakesAClockTokenSetFromOutside) {
  set({{TimeOfDay, 86399}});
  // 86399 plus 1.5 passes the 86400 seconds of a day and leaves 0.5, which is hour 0.00014.
  run(1.5);
  EXPECT_LT(get(Hour), 0.001);
  EXPECT_EQ(get(Second), 0);
  set({{Hour, 15}});
  // The hour carries its own fraction, so 15 means three o'clock sharp: the half second from
  // before is dropped and only this step is added.
  run(Step);
  EXPECT_NEAR(get(Hour), 15 + Step / 3600, 1e-9);
  EXPECT_NEAR(get(TimeOfDay), 15 * 3600 + Step, 1e-6);
}

using Fire = AircraftTest;

// FireLeft is the warning, lit by the test switch or by EngineFireLeft, the fire itself. Once fuel
// is cut the fire outlasts the first 4 s and is gone by 6 s, taking both variables back to 0.
TEST_F(Fire, TestButtonAndAFireThatDiesWhenItsFuelIsShutOff) {
  set({{FireTest, 1}});
  run(Step);
  EXPECT_EQ(get(FireLeft), 1);
  set({{FireTest, 0}});
  run(Step);
  EXPECT_EQ(get(FireLeft), 0);

  set({{FuelShutoffLeft, 1}, {EngineFireLeft, 1}});
  run(10);
  EXPECT_EQ(get(FireLeft), 1) << "it burns on while fuel flows";
  press(key::FuelShutoffLeftClose);
  run(4);
  EXPECT_EQ(get(FireLeft), 1);
  run(2);
  EXPECT_EQ(get(FireLeft), 0);
  EXPECT_EQ(get(EngineFireLeft), 0);
}

using Icing = AircraftTest;

// The two checks put the onset of ice between 40 and 50 s of flight. At 15000 ft a standard
// atmosphere is near -15 degrees Celsius.
TEST_F(Icing, AnUnheatedPitotIcesUpInFreezingAirAndThawsWithHeat) {
  cruise(15000, 250);
  run(40);
  EXPECT_FALSE(state.failures.contains(failure::PitotIcing));
  run(10);
  EXPECT_TRUE(state.failures.contains(failure::PitotIcing));
  press(key::PitotHeat);
  run(15);
  EXPECT_FALSE(state.failures.contains(failure::PitotIcing));
}

TEST_F(Icing, NoIceAboveFreezing) {
  cruise(2000, 200);
  // More than twice the time that ices the probe in cold air; at 2000 ft it is about 11 degrees.
  run(120);
  EXPECT_FALSE(state.failures.contains(failure::PitotIcing));
}

using Autopilot = AircraftTest;

TEST_F(Autopilot, AltitudeHoldKeepsTheAltitudeItFound) {
  cruise(8000, 250);
  set({{PilotVerticalSpeed, 0}, {ApSpeedHold, 1}, {ApSelectedSpeed, 250}});
  press(key::ApMaster);
  press(key::ApAltitude);
  // A key event advances no time, so this is still the altitude at which the hold was engaged.
  const double start = get(Altitude);
  run(60, [&](double) { EXPECT_NEAR(get(Altitude), start, 60); });
}

TEST_F(Autopilot, FliesTheSelectedVerticalSpeedAndCapturesTheSelectedAltitude) {
  cruise(8000, 250);
  set({{ApSpeedHold, 1}, {ApSelectedSpeed, 250}, {ThrottleLeft, 90}, {ThrottleRight, 90}});
  // Master goes first, because engaging it writes the selected vertical speed from the climb being
  // flown and would overwrite the 1500 set next.
  press(key::ApMaster);
  set({{ApSelectedVerticalSpeed, 1500}, {ApSelectedAltitude, 9500}});
  run(20);
  EXPECT_NEAR(get(VerticalSpeed) / 1.25, 1500, 100) << "in feet per minute times 1.25";
  // At 1500 feet a minute the 1500 feet to go take about 60 s, so 80 s in all covers the climb and
  // the capture. Capturing switches altitude hold on and clears the selected climb.
  run(60);
  EXPECT_EQ(get(ApAltitude), 1) << "captured";
  EXPECT_EQ(get(ApSelectedVerticalSpeed), 0);
  run(30);
  EXPECT_NEAR(get(Altitude), 9500, 60);
  EXPECT_NEAR(get(VerticalSpeed), 0, 150);
}

TEST_F(Autopilot, EngagingInAClimbHoldsTheClimb) {
  cruise(5000, 220);
  set({{PilotVerticalSpeed, 2000}, {ThrottleLeft, 95}, {ThrottleRight, 95}});
  run(15);
  press(key::ApMaster);
  EXPECT_NEAR(get(ApSelectedVerticalSpeed), 2000, 100);
  // The climb flown is rounded to the selector's steps of 100, so the window shows a value the
  // knob can reach.
  EXPECT_EQ(std::fmod(get(ApSelectedVerticalSpeed), 100), 0);
}

// The 250 is selected before speed hold is engaged: with a speed selected, engaging keeps it,
// while with none it would take the 210 being flown.
TEST_F(Autopilot, AutothrottleHoldsTheSelectedSpeed) {
  cruise(8000, 210);
  set({{ApSelectedSpeed, 250}});
  press(key::ApMaster);
  press(key::ApAltitude);
  press(key::ApSpeedHold);
  run(120);
  EXPECT_NEAR(get(Airspeed), 250, 5);
  EXPECT_GT(get(ThrottleLeft), 0) << "it moves the levers";
  EXPECT_EQ(get(ThrottleLeft), get(ThrottleRight));
}

TEST_F(Autopilot, HeadingModeTurnsToTheBug) {
  cruise(6000, 230);
  press(key::ApMaster);
  press(key::ApAltitude);
  set({{ApHeadingBug, 180}});
  press(key::ApHeading);
  double max_bank_load = 0;
  // The peak is kept because the load belongs to the turn, which is over when the heading is
  // checked.
  run(60, [&](double) { max_bank_load = std::max(max_bank_load, get(AileronLoad)); });
  EXPECT_NEAR(get(Heading), 180, 2);
  EXPECT_GT(max_bank_load, 0.15) << "the ailerons work in the turn";
}

using Flight = AircraftTest;

// One flight from standstill to touchdown, with the pilot's wanted vertical speed as the only
// pitch input. Nothing is reset between take-off and landing, so the landing starts from wherever
// the climb ended.
TEST_F(Flight, TakesOffAtRotationSpeedAndLandsAgain) {
  set({{FuelShutoffLeft, 1}, {FuelShutoffRight, 1}, {RpmLeft, 60}, {RpmRight, 60}, {FlapLever, 8192},
       {Flaps, 8192}, {WheelBrakes, 0}, {PilotVerticalSpeed, 2000}});
  run(5);
  EXPECT_EQ(get(OnGround), 1);
  set({{ThrottleLeft, 100}, {ThrottleRight, 100}});
  double lift_off_kt = 0;
  run(60, [&](double) {
    if (lift_off_kt == 0 && get(OnGround) == 0) lift_off_kt = get(Airspeed);
  });
  EXPECT_NEAR(lift_off_kt, 113, 6);
  EXPECT_GT(get(RadarHeight), 100) << "metres";
  // Altitude is in feet above sea level and the radar height in metres above ground; the field
  // lies at 420 feet.
  EXPECT_NEAR(get(Altitude) - 420, get(RadarHeight) * 3.28084, 1);
  EXPECT_GT(get(Mach), 0.2 * 20480);
  EXPECT_GT(get(CabinAltitude), 420);

  set({{PilotVerticalSpeed, -800}, {ThrottleLeft, 30}, {ThrottleRight, 30}});
  double touchdown_g = 0, sink_before_touchdown = 0;
  bool landed = false;
  run(240, [&](double) {
    // The order matters. Setting the flag first leaves the sink rate at its last airborne value,
    // and lets the touchdown step itself count towards the load. A load factor of 1200 is 1 g.
    if (!landed && get(OnGround) == 1) landed = true;
    if (!landed) sink_before_touchdown = get(VerticalSpeed) / 1.25;
    if (landed) touchdown_g = std::max(touchdown_g, get(LoadFactor) / 1200);
  });
  EXPECT_TRUE(landed);
  EXPECT_GT(sink_before_touchdown, -350) << "the pilot flares with the gear down";
  EXPECT_GT(touchdown_g, 1.03) << "the touchdown is felt";
  EXPECT_EQ(get(RadarHeight), 0);
}

TEST_F(Flight, OnApproachTheAngleOfAttackFollowsTheSpeed) {
  set({{Altitude, 2000}, {Airspeed, 120}, {Flaps, 16384}, {FlapLever, 16384}});
  struct Band {
    double knots, low, high;
  };
  // The reading runs backwards: the slower the approach, the lower the number. The speed is set
  // anew for each band and given half a second to take effect.
  for (const Band& b : {Band{132, 24500, 32767}, Band{117, 21000, 24500}, Band{104, 0, 21000}}) {
    set({{Airspeed, b.knots}});
    run(0.5);
    EXPECT_GT(get(AngleOfAttack), b.low) << b.knots;
    EXPECT_LT(get(AngleOfAttack), b.high) << b.knots;
  }
}

TEST_F(Flight, AValueSetFromOutsideIsWhereTheAircraftCarriesOn) {
  set({{Altitude, 5000}, {Airspeed, 200}});
  run(Step);
  EXPECT_EQ(get(OnGround), 0);
  EXPECT_NEAR(get(Altitude), 5000, 10);
  // From 420 to 5000 feet in one step would otherwise come out as nearly five million feet a
  // minute.
  EXPECT_LT(std::abs(get(VerticalSpeed)), 2000) << "a jump is no climb";
  set({{FuelShutoffRight, 1}, {RpmRight, 70}});
  run(2);
  EXPECT_GT(get(FuelFlowRight), 300) << "an engine turning fast enough relights";
}

TEST_F(Flight, TheAltimeterSettingMovesTheIndicatedAltitude) {
  run(Step);
  EXPECT_NEAR(get(Altitude), 420, 0.5);
  press(key::BaroUp);
  run(Step);
  // The press raises the indicated altitude by 27.3 feet, so whether the aircraft stands on the
  // ground must not be judged from that reading.
  EXPECT_NEAR(get(Altitude), 420 + 27.3, 0.5);
  EXPECT_EQ(get(OnGround), 1) << "the aircraft has not moved";
}

// The resting values gauges start from: 32767 is the angle of attack with no airflow, 1200 is 1 g,
// and 14.2 degrees is the standard 15 less the drop over 420 feet.
TEST_F(Flight, ParkedReadings) {
  run(1);
  EXPECT_EQ(get(Mach), 0);
  EXPECT_NEAR(get(VerticalSpeed), 0, 1);
  EXPECT_EQ(get(AngleOfAttack), 32767);
  EXPECT_NEAR(get(LoadFactor), 1200, 1);
  EXPECT_EQ(get(RadarHeight), 0);
  EXPECT_NEAR(get(CabinAltitude), 420, 1);
  EXPECT_NEAR(get(DmeDistance), 1.0, 0.01);
  EXPECT_EQ(get(AdfSignal), 1);
  EXPECT_NEAR(get(OutsideAirTemperature), 14.2, 0.1);
}

using Selection = AircraftTest;

TEST_F(Selection, ATuningHighlightGoesOutAfterTenSeconds) {
  press(key::ComFractionUp);
  EXPECT_EQ(state.selection, 5u);
  run(9);
  press(key::Nav1WholeUp);
  EXPECT_EQ(state.selection, 6u);
  // 18.5 s after the first step but only 9.5 after the second, so the highlight survives only if
  // the second step restarted the time.
  run(9.5);
  EXPECT_EQ(state.selection, 6u) << "each step starts the time again";
  run(1);
  EXPECT_EQ(state.selection, 0u);
}

// The timeout may clear only a highlight that tuning set. A selection with no tuning before it
// stays, and so does one that replaced a tuning highlight while its time was running.
TEST_F(Selection, ASelectionMadeElsewhereStays) {
  state.selection = 7;
  run(20);
  EXPECT_EQ(state.selection, 7u);
  press(key::TransponderDigit1Up);
  state.selection = 9;
  run(20);
  EXPECT_EQ(state.selection, 9u);
}

using Radios = AircraftTest;

TEST_F(Radios, NoReceptionWithTheReceiverFailedOrTunedAway) {
  state.failures.insert(failure::NavDme);
  state.failures.insert(failure::Adf);
  run(1);
  EXPECT_EQ(get(DmeDistance), 0);
  EXPECT_EQ(get(AdfSignal), 0);
  // With both receivers working again, the distance returns, and the missing ADF signal can only
  // come from the one-digit change of frequency.
  state.failures.clear();
  press(key::NdbDigit3Up);
  run(1);
  EXPECT_GT(get(DmeDistance), 0);
  EXPECT_EQ(get(AdfSignal), 0) << "tuned away from the station";
}

}  // namespace
}  // namespace panel::testing
