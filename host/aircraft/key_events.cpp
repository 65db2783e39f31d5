/*
 * Lists the key events the panel knows, each with an id, a name and a description, and finds them
 * by id or by name. The entries are written grouped by system for the reader, and a second table
 * sorted by id is built from them during compilation; the lookups and the span handed out use the
 * sorted one. Its order and the uniqueness of ids and names are what the lookups rest on, and a
 * compile-time check guards the uniqueness. Nothing here changes at run time.
 */
#include "key_events.h"

#include <algorithm>
#include <array>

#include "keys.h"

namespace panel {

namespace {

// Gauge events carry a value the aircraft ignores: switches toggle, buttons
// step, whatever value the sender chose.
constexpr std::array Grouped = {
    KeyEventInfo{key::GearHandle, "gear_handle", "move the gear handle to its other position"},
    KeyEventInfo{key::LandingLights, "landing_lights", "toggle the landing lights switch"},
    KeyEventInfo{key::PitotHeat, "pitot_heat", "toggle the pitot heat switch"},

    KeyEventInfo{key::ApMaster, "ap_master", "toggle the autopilot master lever"},
    KeyEventInfo{key::ApHeading, "ap_heading", "toggle HDG mode (drops NAV)"},
    KeyEventInfo{key::ApAltitude, "ap_altitude", "toggle ALT hold at the present altitude"},
    KeyEventInfo{key::ApNav, "ap_nav", "toggle NAV mode (drops HDG)"},
    KeyEventInfo{key::YawDamper, "yaw_damper", "toggle the yaw damper"},
    KeyEventInfo{key::ApSpeedHold, "ap_speed_hold", "toggle the autothrottle's speed hold (drops Mach hold)"},
    KeyEventInfo{key::ApMachHold, "ap_mach_hold", "toggle the autothrottle's Mach hold (drops speed hold)"},
    KeyEventInfo{key::ApVerticalSpeedUp, "ap_vertical_speed_up", "selected vertical speed up 100 ft/min"},
    KeyEventInfo{key::ApVerticalSpeedDown, "ap_vertical_speed_down", "selected vertical speed down 100 ft/min"},
    KeyEventInfo{key::ApHeadingBugDown, "ap_heading_bug_left", "heading bug 1 degree left"},
    KeyEventInfo{key::ApHeadingBugUp, "ap_heading_bug_right", "heading bug 1 degree right"},
    KeyEventInfo{key::ApAltitudeDown, "ap_altitude_down", "selected altitude down 100 ft"},
    KeyEventInfo{key::ApAltitudeUp, "ap_altitude_up", "selected altitude up 100 ft"},
    KeyEventInfo{key::ApSpeedUp, "ap_speed_up", "selected airspeed up 1 kt"},
    KeyEventInfo{key::ApSpeedDown, "ap_speed_down", "selected airspeed down 1 kt"},
    KeyEventInfo{key::ApMachUp, "ap_mach_up", "selected Mach number up 0.01"},
    KeyEventInfo{key::ApMachDown, "ap_mach_down", "selected Mach number down 0.01"},

    KeyEventInfo{key::BaroUp, "baro_up", "altimeter setting up 1 mb"},
    KeyEventInfo{key::BaroDown, "baro_down", "altimeter setting down 1 mb"},

    KeyEventInfo{key::ComWholeDown, "com_whole_down", "VHF com down 1 MHz"},
    KeyEventInfo{key::ComWholeUp, "com_whole_up", "VHF com up 1 MHz"},
    KeyEventInfo{key::ComFractionDown, "com_fraction_down", "VHF com down 25 kHz"},
    KeyEventInfo{key::ComFractionUp, "com_fraction_up", "VHF com up 25 kHz"},
    KeyEventInfo{key::Nav1WholeDown, "nav1_whole_down", "VOR 1 down 1 MHz"},
    KeyEventInfo{key::Nav1WholeUp, "nav1_whole_up", "VOR 1 up 1 MHz"},
    KeyEventInfo{key::Nav1FractionDown, "nav1_fraction_down", "VOR 1 down 50 kHz"},
    KeyEventInfo{key::Nav1FractionUp, "nav1_fraction_up", "VOR 1 up 50 kHz"},
    KeyEventInfo{key::Nav2WholeDown, "nav2_whole_down", "VOR 2 down 1 MHz"},
    KeyEventInfo{key::Nav2WholeUp, "nav2_whole_up", "VOR 2 up 1 MHz"},
    KeyEventInfo{key::Nav2FractionDown, "nav2_fraction_down", "VOR 2 down 50 kHz"},
    KeyEventInfo{key::Nav2FractionUp, "nav2_fraction_up", "VOR 2 up 50 kHz"},
    KeyEventInfo{key::NdbDigit1Up, "ndb_digit1_up", "NDB hundreds digit up"},
    KeyEventInfo{key::NdbDigit2Up, "ndb_digit2_up", "NDB tens digit up"},
    KeyEventInfo{key::NdbDigit3Up, "ndb_digit3_up", "NDB units digit up"},
    KeyEventInfo{key::TransponderDigit1Up, "transponder_digit1_up", "transponder first digit up"},
    KeyEventInfo{key::TransponderDigit2Up, "transponder_digit2_up", "transponder second digit up"},
    KeyEventInfo{key::TransponderDigit3Up, "transponder_digit3_up", "transponder third digit up"},
    KeyEventInfo{key::TransponderDigit4Up, "transponder_digit4_up", "transponder fourth digit up"},

    KeyEventInfo{key::CrossfeedKnob, "crossfeed_knob", "turn the crossfeed on to the next position: off, from left, from right"},
    KeyEventInfo{key::FuelSelectLeft, "fuel_select_left", "feed both engines from the left tank, or back to off"},
    KeyEventInfo{key::FuelSelectRight, "fuel_select_right", "feed both engines from the right tank, or back to off"},
    KeyEventInfo{key::FuelShutoffLeftOpen, "fuel_shutoff_left_open", "left fuel shutoff lever up: valve open"},
    KeyEventInfo{key::FuelShutoffLeftClose, "fuel_shutoff_left_close", "left fuel shutoff lever down: valve closed"},
    KeyEventInfo{key::FuelShutoffRightOpen, "fuel_shutoff_right_open", "right fuel shutoff lever up: valve open"},
    KeyEventInfo{key::FuelShutoffRightClose, "fuel_shutoff_right_close", "right fuel shutoff lever down: valve closed"},

    KeyEventInfo{key::EngineStartLeft, "engine_start_left", "left start button, held: runs the left starter"},
    KeyEventInfo{key::EngineStartRight, "engine_start_right", "right start button, held: runs the right starter"},
    KeyEventInfo{key::GeneratorLeft, "generator_left", "toggle the left generator switch"},
    KeyEventInfo{key::GeneratorRight, "generator_right", "toggle the right generator switch"},
};

// Built by a lambda that runs at compile time, so the sorting costs nothing at start and the table
// exists before any code can ask for it. A new event may therefore be added anywhere in Grouped:
// its place there has no effect on the lookups.
constexpr auto Registry = [] {
  auto table = Grouped;
  std::sort(table.begin(), table.end(), [](const KeyEventInfo& a, const KeyEventInfo& b) { return a.id < b.id; });
  return table;
}();

// Comparing neighbours is enough for the ids, because sorting puts equal ones side by side. The
// names follow no order in this table, so each is compared with all that come after it. The
// string_view makes this a comparison of characters; two const char pointers would compare
// addresses.
constexpr bool ids_and_names_unique() {
  for (size_t i = 0; i < Registry.size(); ++i) {
    if (i > 0 && Registry[i].id == Registry[i - 1].id) return false;
    for (size_t j = i + 1; j < Registry.size(); ++j)
      if (std::string_view(Registry[i].name) == Registry[j].name) return false;
  }
  return true;
}
// A repeated id or name stops the build. Without this, a lookup would quietly return the first of
// the two entries and the other could not be reached by it.
static_assert(ids_and_names_unique(), "every key event and every name is registered once");

}  // namespace

// The span views static storage and stays valid for the whole run. Its entries come in rising id
// order, not in the groups above.
std::span<const KeyEventInfo> key_event_registry() { return Registry; }

const char* key_event_name(uint32_t id) {
  // Finds the first entry whose id is not below the one asked for, which relies on the table being
  // sorted by id.
  auto it = std::lower_bound(Registry.begin(), Registry.end(), id,
                             [](const KeyEventInfo& k, uint32_t i) { return k.id < i; });
  // An unknown id lands on the next larger entry or on the end, so both tests are needed, the end
  // first because it must not be dereferenced. With ids 10, 20 and 30, asking for 25 lands on 30
  // and asking for 31 lands on the end; both give null.
  return it != Registry.end() && it->id == id ? it->name : nullptr;
}

// Goes through the whole table, as the names are not sorted. The match is exact, including case
// and length, so a prefix such as "baro" finds nothing. The name need not end in a null character,
// and the pointer returned leads into the static table, so the caller must not free it.
const KeyEventInfo* find_key_event(std::string_view name) {
  for (const KeyEventInfo& k : Registry)
    if (name == k.name) return &k;
  return nullptr;
}

}  // namespace panel
