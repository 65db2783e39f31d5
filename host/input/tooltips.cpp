#include "tooltips.h"

#include <array>
#include <cstdio>

namespace panel {

namespace {

struct Tooltip {
  uint32_t help_id;
  const char* text;
};

// Every help id the panel's gauges declare.
constexpr Tooltip Tooltips[] = {
    {0xA104, "Angle of attack"},
    {0xA127, "VHF communication frequency (click left half down, right half up)"},
    {0xA41B, "Hydraulic pressure"},
    {0xA700, "VOR 1 frequency (click left half down, right half up)"},
    {0xA702, "VOR 2 frequency (click left half down, right half up)"},
    {0xA70A, "Transponder code (click a digit to step it)"},
    {0xA718, "ADF frequency (click a digit to step it)"},
    {0xAA00, "Accelerometer (load factor)"},
    {0xAA01, "Angle-of-attack indexer"},
    {0xAA14, "Radar altitude"},
    {0xAA26, "Fuel flow, left and right engines"},
    {0xAA29, "Nozzle position, right engine"},
    {0xAA3F, "Fuel quantity"},
    {0xAA45, "Generator, right engine"},
    {0xAA4B, "Voltmeter"},
    {0xAA6A, "Heading select knob"},
    {0xAB0E, "Switch (click to flip)"},
    {0xAB16, "Clock"},
    {0xAB20, "Engine start"},
    {0xAB21, "Engine rpm, left engine"},
    {0xAB23, "Exhaust gas temperature, left engine"},
    {0xAB24, "Flap position"},
    {0xAB27, "Fuel shutoff valve"},
    {0xAB2E, "Fuel management"},
    {0xAB30, "Landing gear"},
    {0xAB3E, "Landing lights"},
    {0xAB4E, "Oil pressure, left and right engines"},
    {0xAB57, "Pitot heat"},
    {0xAB63, "Start left engine (hold)"},
    {0xAB64, "Start right engine (hold)"},
    {0xAB76, "Vertical speed"},
    {0xAB80, "Generator, left engine"},
    {0xAC00, "Autopilot"},
    {0xAD81, "Autopilot speed hold (SPD)"},
    {0xAD84, "Yaw damper (YD)"},
    {0xAD85, "Autopilot navigation hold (NAV)"},
    {0xAD87, "Autopilot heading hold (HDG)"},
    {0xAD88, "Altitude select knob"},
    {0xAD8C, "Autopilot altitude hold (ALT)"},
    {0xAD8F, "Selected speed or Mach (upper key up, lower key down)"},
    {0xAD92, "Autopilot Mach hold"},
    {0xAD94, "Vertical speed (step up, step down)"},
};

}  // namespace

std::string tooltip_text(uint32_t help_id) {
  for (const Tooltip& t : Tooltips)
    if (t.help_id == help_id) return t.text;
  return "";
}

}  // namespace panel
