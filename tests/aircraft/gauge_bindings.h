// What the 31 gauges read and send, module by module, as their declarations
// bind them: the aircraft must know every one.
#pragma once

#include <cstdint>
#include <vector>

namespace panel::testing {

// The tokens and events are plain numbers here, not the names in tokens.h and keys.h, so the
// registry tests compare two separately written lists. A token may recur between gauges, as 61
// does in airspeed_mach and landing_gear, so readers that count them gather them in a set first.
struct GaugeBindings {
  const char* module;
  std::vector<uint32_t> tokens;      // variables the gauge binds or looks up
  // Empty for a gauge that only displays. An event added here must also be in the key event
  // registry, and the reverse, because a test compares the two counts.
  std::vector<uint32_t> key_events;  // key events its areas and functions send
};

// Built on the first call and kept until the program ends, so references into it stay valid. Being
// inline, it gives every test file that includes it the same single list.
inline const std::vector<GaugeBindings>& gauge_bindings() {
  static const std::vector<GaugeBindings> all = {
      {"airspeed_mach", {61, 64}, {}},
      {"baro_altimeter", {74, 75}, {0x1015B, 0x1015C}},
      {"aoa_indexer", {332, 329, 349}, {}},
      {"climb_rate", {65}, {}},
      {"g_meter", {351}, {}},
      {"radar_height", {614}, {}},
      {"aoa_gauge", {349}, {}},
      {"cabin_altitude", {73}, {}},
      {"clock", {3, 4, 5}, {}},
      {"hydraulics", {562, 572, 329, 332, 326, 61, 782, 784, 786, 366}, {}},
      {"nozzle_right", {558, 643}, {}},
      {"rpm_left", {624}, {}},
      {"egt_left", {567}, {}},
      {"oil_pressure", {562, 572}, {}},
      {"fuel_flow", {638, 657}, {}},
      {"engine_start", {563, 573}, {0x102FC, 0x102FD}},
      {"fire_left", {564}, {}},
      {"fuel_right", {303}, {}},
      {"fuel_panel", {308}, {0x10160, 0x1015F, 0x10161}},
      {"fuel_shutoff_left", {130}, {0x101BF, 0x101C3}},
      {"fuel_shutoff_right", {165}, {0x101C4, 0x101C8}},
      {"generator_left", {566}, {0x1033B}},
      {"generator_right", {575}, {0x1033C}},
      {"voltmeter", {752}, {}},
      {"landing_gear", {331, 333, 334, 61, 74, 624, 643, 60}, {0x10022}},
      {"flap_position", {329}, {}},
      {"speedbrake_light", {326}, {}},
      {"pitot_heat", {13}, {0x10142}},
      {"landing_lights", {14}, {0x100D7}},
      {"autopilot_panel", {103, 105, 106, 108, 114, 115, 116, 117, 118, 74, 120},
       {0x1002C, 0x100BD, 0x10143, 0x1017E, 0x100C1, 0x10166, 0x10167, 0x10101, 0x100BE, 0x1007E, 0x1007F,
        0x10158, 0x10157, 0x10168, 0x10169, 0x1017C, 0x1017D}},
      {"radio_panel", {23, 24, 27, 16, 38, 35, 18, 17},
       {0x10064, 0x10065, 0x10066, 0x10067, 0x10068, 0x10069, 0x1006A, 0x1006B, 0x1006C, 0x1006D, 0x1006E,
        0x1006F, 0x10070, 0x10071, 0x10072, 0x10073, 0x10074, 0x10075, 0x10076}},
  };
  return all;
}

}  // namespace panel::testing
