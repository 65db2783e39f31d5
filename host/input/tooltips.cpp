/*
 * Finds the text for a help id in two steps: a module's own text wins, and a constant table here
 * fills the gaps. The overload that takes a module falls back on the plain one, so both end in the
 * same table, and an id that neither knows comes out as an empty string rather than an error.
 */
#include "tooltips.h"

#include <array>
#include <cstdio>

#include "frame/help_ids.h"
#include "host/load/module_record.h"

namespace panel {

namespace {

namespace help_id = frame::help_id;

// One row of the table; text points at a string literal, which lives as long as the program, so
// nothing has to own or free it.
struct Tooltip {
  uint32_t help_id;
  const char* text;
};

// Every help id the panel's gauges declare.
constexpr Tooltip Tooltips[] = {
    {help_id::AngleOfAttack, "Angle of attack"},
    {help_id::ComFrequency, "VHF communication frequency (click left half down, right half up)"},
    {help_id::HydraulicPressure, "Hydraulic pressure"},
    {help_id::Vor1Frequency, "VOR 1 frequency (click left half down, right half up)"},
    {help_id::Vor2Frequency, "VOR 2 frequency (click left half down, right half up)"},
    {help_id::TransponderCode, "Transponder code (click a digit to step it)"},
    {help_id::AdfFrequency, "ADF frequency (click a digit to step it)"},
    {help_id::Accelerometer, "Accelerometer (load factor)"},
    {help_id::AoaIndexer, "Angle-of-attack indexer"},
    {help_id::RadarAltitude, "Radar altitude"},
    {help_id::FuelFlow, "Fuel flow, left and right engines"},
    {help_id::NozzlePosition, "Nozzle position, right engine"},
    {help_id::FuelQuantity, "Fuel quantity"},
    {help_id::GeneratorRight, "Generator, right engine"},
    {help_id::Voltmeter, "Voltmeter"},
    {help_id::HeadingKnob, "Heading select knob"},
    {help_id::Switch, "Switch (click to flip)"},
    {help_id::Clock, "Clock"},
    {help_id::EngineStart, "Engine start"},
    {help_id::EngineRpm, "Engine rpm, left engine"},
    {help_id::ExhaustGasTemperature, "Exhaust gas temperature, left engine"},
    {help_id::FlapPosition, "Flap position"},
    {help_id::FuelShutoff, "Fuel shutoff valve"},
    {help_id::FuelManagement, "Fuel management"},
    {help_id::LandingGear, "Landing gear"},
    {help_id::LandingLights, "Landing lights"},
    {help_id::OilPressure, "Oil pressure, left and right engines"},
    {help_id::PitotHeat, "Pitot heat"},
    {help_id::StartLeftEngine, "Start left engine (hold)"},
    {help_id::StartRightEngine, "Start right engine (hold)"},
    {help_id::VerticalSpeed, "Vertical speed"},
    {help_id::GeneratorLeft, "Generator, left engine"},
    {help_id::Autopilot, "Autopilot"},
    {help_id::ApSpeedHold, "Autopilot speed hold (SPD)"},
    {help_id::YawDamper, "Yaw damper (YD)"},
    {help_id::ApNav, "Autopilot navigation hold (NAV)"},
    {help_id::ApHeading, "Autopilot heading hold (HDG)"},
    {help_id::AltitudeKnob, "Altitude select knob"},
    {help_id::ApAltitude, "Autopilot altitude hold (ALT)"},
    {help_id::SelectedSpeedKeys, "Selected speed or Mach (upper key up, lower key down)"},
    {help_id::ApMachHold, "Autopilot Mach hold"},
    {help_id::VerticalSpeedKeys, "Vertical speed (step up, step down)"},
};

}  // namespace

std::string tooltip_text(uint32_t help_id) {
  // A linear scan in table order, so rows need no sorting, and if an id were listed twice the
  // earlier row would win.
  for (const Tooltip& t : Tooltips)
    if (t.help_id == help_id) return t.text;
  return "";
}

std::string tooltip_text(uint32_t help_id, const ModuleRecord& module) {
  // Zero stands for no help id, which is what MouseRouter::help_id_at returns when no area on its
  // way has one, so it is turned away before the module is asked.
  if (help_id == 0) return "";
  // An empty text counts as none, so a module can replace the host's text but cannot blank it.
  if (std::string own = module.own_tooltip(help_id); !own.empty()) return own;
  return tooltip_text(help_id);
}

}  // namespace panel
