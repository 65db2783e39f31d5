/*
 * Holds the constant table of failures, each with its name, its meaning and whether the aircraft
 * raises it, and answers lookups from that table. It keeps no record of which failures are active.
 */
#include "failures.h"

#include <array>

namespace panel {

namespace {

constexpr std::array Registry = {
    FailureInfo{failure::PitotIcing, "pitot icing",
                "pitot-static ice: airspeed and altimeter freeze; builds up in the air below 0 degC with the pitot heat off",
                true},
    FailureInfo{failure::FuelQuantitySensing, "fuel and rpm sensing", "fuel quantity and rpm indications fall to zero",
                false},
    FailureInfo{failure::AirData, "air data computer",
                "autopilot panel freezes, angle of attack and vertical speed fall to zero", false},
    FailureInfo{failure::Adf, "ADF receiver", "no NDB signal", false},
    FailureInfo{failure::Com, "VHF com", "the com radio fails (its display is not affected)", false},
    FailureInfo{failure::FuelFlowSensing, "fuel flow sensing", "fuel flow indications fall to zero", false},
    FailureInfo{failure::NavDme, "VOR/DME receiver", "no DME distance", false},
    FailureInfo{failure::Transponder, "transponder", "the transponder fails (its display is not affected)", false},
    FailureInfo{failure::StaticBlocked, "static port blocked", "altimeter and vertical speed freeze", false},
    FailureInfo{failure::PowerLost, "electrical power lost",
                "instrument and lamp power: electric dials at zero, lamps and displays dark; raised while the DC bus is dead",
                true},
    FailureInfo{failure::AnnunciatorPower, "annunciator power", "warning and mode lamps dark", false},
};

// Checked while compiling: comparing each key with its predecessor by <= rejects a duplicate as
// well as a wrong order, so a new entry must go in at its key's place or the build stops.
static_assert([] {
  for (size_t i = 1; i < Registry.size(); ++i)
    if (Registry[i].key <= Registry[i - 1].key) return false;
  return true;
}(), "failure keys in order, each once");

}  // namespace

std::span<const FailureInfo> failure_registry() { return Registry; }

// Walks the table from the start and returns a pointer to a string literal, which stays valid for
// the whole run and must not be freed.
const char* failure_name(uint32_t key) {
  for (const FailureInfo& f : Registry)
    if (f.key == key) return f.name;
  return nullptr;
}

}  // namespace panel
