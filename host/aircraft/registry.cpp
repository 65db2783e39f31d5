/*
 * Holds the table of the aircraft's variables and answers questions about it by token or by name.
 * The rows are written grouped by system, then copied and sorted by token while compiling, and the
 * build stops if a token or a name occurs twice. The token lookup is a binary search and depends
 * on that sorting, while the name lookup walks the rows. A separate pass over the same table tells
 * a variable store which variables are integers. The table is constant, so the pointers and the
 * span handed out stay valid for the whole run and are not the caller's to free.
 */
#include "registry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "systems.h"
#include "tokens.h"

namespace panel {

namespace {

// Short names for the two types, to keep each table row on one line.
constexpr VarType N = VarType::Number;
constexpr VarType I = VarType::Integer;

// Where a gauge only relies on a threshold or a band, the meaning here is the
// aircraft's choice, chosen so that the gauge reacts the way a pilot expects.
constexpr std::array Grouped = {
    // Clock: hours and minutes run on continuously so that the hands of the
    // analogue clock sweep; seconds step whole, like a quartz movement.
    VariableInfo{token::Hour, "hour", "hour of the day, with the time since the hour as its fraction", "h", N, 9.5, 0, 23.999, true},
    VariableInfo{token::Minute, "minute", "minute of the hour, with the time since the minute as its fraction", "min", N, 30, 0, 59.999, true},
    VariableInfo{token::Second, "second", "second of the minute, whole", "s", N, 0, 0, 59, true},

    VariableInfo{token::PitotHeatSwitch, "pitot_heat_switch", "pitot heat switch: 0 off, 1 on", "", N, 0, 0, 1, true},
    VariableInfo{token::LandingLightsSwitch, "landing_lights_switch", "landing lights switch: 0 off, 1 on", "", N, 0, 0, 1, true},

    // Radios. The NDB frequency is three digits, 100 to 999 kHz; the digit
    // above them stays 0.
    VariableInfo{token::NdbFrequency, "ndb_frequency", "NDB (ADF) frequency in kHz, three BCD digits", "BCD", I, 0x0344, 0, 0x9999, true},
    // Bound by the radio panel but not shown; the ADF's needle and flag.
    VariableInfo{token::AdfBearing, "adf_bearing", "relative bearing of the tuned NDB, clockwise from the nose", "deg", N, 0, 0, 360, true},
    VariableInfo{token::AdfSignal, "adf_signal", "ADF signal received: 0 no, 1 yes", "", N, 0, 0, 1, true},
    VariableInfo{token::ComFrequency, "com_frequency", "VHF com frequency without its leading 1: 118.00 to 136.97 (25 kHz channels)", "BCD", I, 0x2190, 0, 0x9999, true},
    VariableInfo{token::Nav1Frequency, "nav1_frequency", "VOR 1 frequency without its leading 1: 108.00 to 117.95", "BCD", I, 0x1090, 0, 0x9999, true},
    VariableInfo{token::Nav2Frequency, "nav2_frequency", "VOR 2 frequency without its leading 1: 108.00 to 117.95", "BCD", I, 0x1380, 0, 0x9999, true},
    VariableInfo{token::DmeDistance, "dme_distance", "slant distance to the DME station (0 when not received)", "nm", N, 1.0, 0, 300, true},
    VariableInfo{token::TransponderCode, "transponder_code", "transponder code, four octal digits in BCD", "BCD", I, 0x7000, 0, 0x7777, true},

    // Flight. Token 60 gates the gear warning: it only sounds in the air.
    VariableInfo{token::OnGround, "on_ground", "weight on wheels: 1 on the ground, 0 in the air", "", N, 1, 0, 1, true},
    VariableInfo{token::Airspeed, "airspeed", "indicated airspeed", "kt", N, 0, 0, 500, true},
    VariableInfo{token::Mach, "mach", "Mach number times 20480 (204.8 per hundredth)", "Mach/20480", N, 0, 0, 20480, true},
    // Scaled so that 2000 and 4000 ft/min stand exactly at the dial's 2 and 4.
    VariableInfo{token::VerticalSpeed, "vertical_speed", "vertical speed, up positive, feet per minute times 1.25", "ft/min x1.25", N, 0, -9000, 9000, true},
    VariableInfo{token::CabinAltitude, "cabin_altitude", "cabin pressure altitude", "ft", N, 420, -1000, 50000, true},
    VariableInfo{token::Altitude, "altitude", "indicated altitude: true altitude corrected by the altimeter setting against the sea-level pressure", "ft", N, 420, -1000, 50000, true},
    VariableInfo{token::BaroSetting, "baro_setting", "altimeter setting (QNH set in the window)", "mb", N, 1013, 950, 1050, true},
    // A reversed scale: large values are small angles, 0 is beyond the stall,
    // so the indexer's ring (21000 to 24500) is 6.8 to 9.4 degrees.
    VariableInfo{token::AngleOfAttack, "angle_of_attack", "angle of attack: 32767 at 0 degrees and below, 1300 less per degree, 0 from 25.2 degrees", "32767-1300/deg", N, 32767, 0, 32767, true},
    VariableInfo{token::LoadFactor, "load_factor", "load factor, 1200 per g", "g x1200", N, 1200, -4800, 9600, true},
    VariableInfo{token::RadarHeight, "radar_height", "height of the wheels above the ground", "m", N, 0, 0, 3000, true},

    // Autopilot. Token 103 is the master lever; SPD and Mach are the
    // autothrottle's speed and Mach hold and exclude each other.
    VariableInfo{token::ApMaster, "ap_master", "autopilot master lever: 0 off, 1 engaged", "", N, 0, 0, 1, true},
    VariableInfo{token::ApNav, "ap_nav", "NAV mode: steer to the VOR 1 station", "", N, 0, 0, 1, true},
    VariableInfo{token::ApHeading, "ap_heading", "HDG mode: turn to and hold the heading bug", "", N, 0, 0, 1, true},
    VariableInfo{token::ApAltitude, "ap_altitude", "ALT mode: hold the captured altitude", "", N, 0, 0, 1, true},
    VariableInfo{token::YawDamper, "yaw_damper", "yaw damper engaged", "", N, 0, 0, 1, true},
    VariableInfo{token::ApSpeedHold, "ap_speed_hold", "SPD: autothrottle holds the selected airspeed", "", N, 0, 0, 1, true},
    VariableInfo{token::ApSelectedSpeed, "ap_selected_speed", "selected airspeed, 100 to 399", "kt", N, 250, 100, 399, true},
    VariableInfo{token::ApMachHold, "ap_mach_hold", "Mach: autothrottle holds the selected Mach number", "", N, 0, 0, 1, true},
    VariableInfo{token::ApSelectedMach, "ap_selected_mach", "selected Mach number, 0.40 to 0.95", "Mach", N, 0.70, 0.40, 0.95, true},
    VariableInfo{token::ApSelectedVerticalSpeed, "ap_selected_vertical_speed", "selected vertical speed, -8000 to 6000 in steps of 100", "ft/min", N, 0, -8000, 6000, true},

    // Fuel. Lever up is the valve open.
    VariableInfo{token::FuelShutoffLeft, "fuel_shutoff_left", "left fuel shutoff valve: 0 closed (lever down), 1 open (lever up)", "", N, 0, 0, 1, true},
    VariableInfo{token::FuelShutoffRight, "fuel_shutoff_right", "right fuel shutoff valve: 0 closed (lever down), 1 open (lever up)", "", N, 0, 0, 1, true},
    VariableInfo{token::FuelRight, "fuel_right", "fuel in the right tank", "US gal", N, 270, 0, 307, true},
    VariableInfo{token::Crossfeed, "crossfeed", "crossfeed: 0 off (each engine from its own tank), 1 both from the left tank, 2 both from the right", "", N, 0, 0, 2, true},

    // Flight controls. Tokens 332 to 334 are the three gear legs on the flap
    // scale; the lamps show the left main leg, the warning reads the right.
    VariableInfo{token::SpeedBrake, "speed_brake", "speed brake position, 0 closed to 16384 fully open", "/16384", N, 0, 0, 16384, true},
    VariableInfo{token::Flaps, "flaps", "flap position, 0 up to 16384 fully extended", "/16384", N, 0, 0, 16384, true},
    VariableInfo{token::GearHandle, "gear_handle", "landing gear handle: 0 up, 1 down", "", N, 1, 0, 1, true},
    VariableInfo{token::NoseGear, "nose_gear", "nose gear leg, 0 up and locked to 16384 down and locked", "/16384", N, 16384, 0, 16384, true},
    VariableInfo{token::LeftGear, "left_gear", "left main gear leg, 0 up and locked to 16384 down and locked", "/16384", N, 16384, 0, 16384, true},
    VariableInfo{token::RightGear, "right_gear", "right main gear leg, 0 up and locked to 16384 down and locked", "/16384", N, 16384, 0, 16384, true},
    // The electric pump runs on demand, while the gear, flaps or speed brake
    // move; its supply voltage above 14 is what raises the hydraulic dials.
    VariableInfo{token::AuxHydraulicPump, "aux_hydraulic_pump", "supply voltage of the electric hydraulic pump, 0 while it is off", "V", N, 0, 0, 30, true},
    VariableInfo{token::ElevatorLoad, "elevator_load", "elevator deflection, either way, as a fraction of full travel", "", N, 0, 0, 1, true},
    VariableInfo{token::AileronLoad, "aileron_load", "aileron deflection, either way, as a fraction of full travel", "", N, 0, 0, 1, true},
    VariableInfo{token::RudderLoad, "rudder_load", "rudder deflection, either way, as a fraction of full travel", "", N, 0, 0, 1, true},

    // Engines and electrics. The nozzle stands open at idle and closes
    // towards full power; it never exceeds 0.78, so the dial shows it as is.
    VariableInfo{token::NozzleRight, "nozzle_right", "right exhaust nozzle opening, 0 closed to 0.78 fully open", "fraction", N, 0.78, 0, 0.8, true},
    VariableInfo{token::OilPressureLeft, "oil_pressure_left", "left engine oil pressure", "lb/ft2", N, 0, 0, 10080, true},
    VariableInfo{token::StarterLeft, "starter_left", "left starter running: 0 no, 1 yes", "", N, 0, 0, 1, true},
    VariableInfo{token::FireLeft, "fire_left", "left engine fire warning (a fire, or the fire test)", "", N, 0, 0, 1, true},
    VariableInfo{token::GeneratorLeftSwitch, "generator_left_switch", "left generator switch: 0 off, 1 on", "", N, 0, 0, 1, true},
    VariableInfo{token::EgtLeft, "egt_left", "left engine exhaust gas temperature", "degF", N, 59, -60, 1900, true},
    VariableInfo{token::OilPressureRight, "oil_pressure_right", "right engine oil pressure", "lb/ft2", N, 0, 0, 10080, true},
    VariableInfo{token::StarterRight, "starter_right", "right starter running: 0 no, 1 yes", "", N, 0, 0, 1, true},
    VariableInfo{token::GeneratorRightSwitch, "generator_right_switch", "right generator switch: 0 off, 1 on", "", N, 0, 0, 1, true},
    VariableInfo{token::RpmLeft, "rpm_left", "left engine rpm", "%", N, 0, 0, 105, true},
    VariableInfo{token::FuelFlowLeft, "fuel_flow_left", "left engine fuel flow", "lb/h", N, 0, 0, 3000, true},
    VariableInfo{token::RpmRight, "rpm_right", "right engine rpm", "%", N, 0, 0, 105, true},
    VariableInfo{token::FuelFlowRight, "fuel_flow_right", "right engine fuel flow", "lb/h", N, 0, 0, 3000, true},
    VariableInfo{token::Voltage, "voltage", "DC bus voltage: 24.2 on the battery (20.5 while a starter runs), 28.5 with a generator online", "V", N, 24.2, 0, 32, true},

    // The aircraft's own controls and states.
    VariableInfo{token::ThrottleLeft, "throttle_left", "left throttle lever, idle to full power", "%", N, 0, 0, 100, false},
    VariableInfo{token::ThrottleRight, "throttle_right", "right throttle lever, idle to full power", "%", N, 0, 0, 100, false},
    VariableInfo{token::FlapLever, "flap_lever", "flap lever: the flap position the flaps move to", "/16384", N, 0, 0, 16384, false},
    VariableInfo{token::SpeedBrakeLever, "speed_brake_lever", "speed brake lever: the position the speed brake moves to", "/16384", N, 0, 0, 16384, false},
    VariableInfo{token::BatterySwitch, "battery_switch", "battery master switch: 0 off, 1 on", "", N, 1, 0, 1, false},
    VariableInfo{token::PilotVerticalSpeed, "pilot_vertical_speed", "the climb or descent the pilot flies while the autopilot is off", "ft/min", N, 0, -6000, 6000, false},
    VariableInfo{token::ApHeadingBug, "ap_heading_bug", "heading bug, set by the autopilot's left knob", "deg", N, 90, 1, 360, false},
    VariableInfo{token::ApSelectedAltitude, "ap_selected_altitude", "altitude the autopilot captures, set by its right knob", "ft", N, 10000, 0, 45000, false},
    VariableInfo{token::Heading, "heading", "heading", "deg", N, 90, 0, 360, false},
    VariableInfo{token::PositionEast, "position_east", "position east of the VOR/DME station", "nm", N, -1.0, -200, 200, false},
    VariableInfo{token::PositionNorth, "position_north", "position north of the VOR/DME station", "nm", N, 0, -200, 200, false},
    VariableInfo{token::FieldElevation, "field_elevation", "elevation of the ground everywhere around", "ft", N, 420, -1000, 14000, false},
    VariableInfo{token::SeaLevelPressure, "sea_level_pressure", "actual sea-level pressure (the QNH the altimeter should be set to)", "mb", N, 1013, 950, 1050, false},
    VariableInfo{token::OutsideAirTemperature, "outside_air_temperature", "outside air temperature (standard atmosphere)", "degC", N, 14.2, -60, 50, false},
    VariableInfo{token::FuelLeft, "fuel_left", "fuel in the left tank", "US gal", N, 270, 0, 307, false},
    VariableInfo{token::FireTest, "fire_test", "fire warning test button held: 0 no, 1 yes", "", N, 0, 0, 1, false},
    VariableInfo{token::EngineFireLeft, "engine_fire_left", "a fire in the left engine; it goes out once the left fuel shutoff valve has been closed a few seconds", "", N, 0, 0, 1, false},
    VariableInfo{token::TimeOfDay, "time_of_day", "time of day, seconds since midnight; the clock tokens follow it", "s", N, 34200, 0, 86399.999, false},
    VariableInfo{token::WheelBrakes, "wheel_brakes", "wheel brakes, 0 released to 1 full (parking brake set when parked)", "", N, 1, 0, 1, false},
    VariableInfo{token::TrueAirspeed, "true_airspeed", "true airspeed", "kt", N, 0, 0, 700, false},
    VariableInfo{token::EgtRight, "egt_right", "right engine exhaust gas temperature", "degF", N, 59, -60, 1900, false},
};

// The table reads by system above; lookups and the inspector want token order.
constexpr auto Registry = [] {
  // Grouped is constant and can't be sorted in place, so the lambda works on a copy; auto drops
  // the const. The lambda is called on the spot and its result initialises a constexpr variable,
  // so all this happens while compiling. No code runs at startup for it, and other static
  // initialisers can use the table whatever order they run in.
  auto table = Grouped;
  // Where a row stands in the source has no effect on lookups, so a new one can go beside its
  // system. The sort doesn't keep the order of rows with equal tokens, but the assertion below
  // lets no such pair through.
  std::sort(table.begin(), table.end(), [](const VariableInfo& a, const VariableInfo& b) { return a.token < b.token; });
  return table;
}();

// Checks the sorted table for repeats, tokens and names in different ways. Equal tokens end up
// side by side after the sort, so comparing neighbours is enough. Names are in no useful order, so
// each is compared with every later one. That work grows with the square of the row count, but it
// is done by the compiler and costs nothing at run time.
constexpr bool tokens_and_names_unique() {
  for (size_t i = 0; i < Registry.size(); ++i) {
    // The first row has no neighbour before it, and without the i > 0 test the unsigned index
    // would wrap round. For tokens 5, 7, 7 the repeat is found at i = 2.
    if (i > 0 && Registry[i].token == Registry[i - 1].token) return false;
    // Starting at i + 1 compares each pair once and keeps a row from matching itself. The
    // string_view makes == compare the characters; two plain character pointers would compare
    // addresses instead. Names that differ only in case count as different.
    for (size_t j = i + 1; j < Registry.size(); ++j)
      if (std::string_view(Registry[i].name) == Registry[j].name) return false;
  }
  return true;
}
// A repeated token would leave one of its rows out of reach of the token lookup, and a repeated
// name would hide the later row from the name lookup. Only repeats are checked here, not whether a
// row's numbers agree with one another.
static_assert(tokens_and_names_unique(), "every token and every name is registered once");

}  // namespace

// A view of the table itself, in token order, with no copy made.
std::span<const VariableInfo> variable_registry() { return Registry; }

// Finds a variable's row by token, or gives null when no row has it, so callers must test the
// result before using it.
const VariableInfo* find_variable(uint32_t token) {
  // Stops at the first row whose token is not below the one asked for, which works only on rows
  // sorted by token. With tokens 10, 20 and 30, asking for 20 stops at 20, asking for 25 stops at
  // 30, and asking for 31 runs off the end.
  auto it = std::lower_bound(Registry.begin(), Registry.end(), token,
                             [](const VariableInfo& v, uint32_t t) { return v.token < t; });
  // The end must be ruled out before the row is read. The token is then compared because the
  // search also stops at the next higher one, as 25 does at 30 above. &*it turns the array's
  // iterator into a plain pointer.
  return it != Registry.end() && it->token == token ? &*it : nullptr;
}

// Finds a row by its full name, matching case exactly: "fuel" finds neither fuel_left nor
// fuel_right. The table isn't sorted by name, so this reads row by row and an unknown name costs a
// full pass. Code that needs the same variable often can look it up once and keep the pointer or
// the token.
const VariableInfo* find_variable(std::string_view name) {
  // The loop variable has to be a reference: the address returned must be that of the row in the
  // table, not of a copy that ends with the loop.
  for (const VariableInfo& v : Registry)
    if (name == v.name) return &v;
  return nullptr;
}

// Declares the integer variables to the given store and passes over the Number rows without a
// call. It sets types only; none of the numbers in a row are handed to the store here.
void declare_variable_types(VariableStore& variables) {
  for (const VariableInfo& v : Registry)
    if (v.type == VarType::Integer) variables.declare(v.token, VarType::Integer);
}

}  // namespace panel
