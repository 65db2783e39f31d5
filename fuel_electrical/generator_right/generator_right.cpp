// "GeneratorRight": the right generator switch. A click anywhere on it asks
// the host to flip the switch; the lever shows what the host reports.
#include "fuel_electrical/generator_switch.h"

using namespace frame;

namespace {

constexpr fuel_electrical::GeneratorSide Right = {
    .gauge_name = "GeneratorRight",
    .switch_token = token::GeneratorRightSwitch,
    .click_event = key_event::GeneratorRight,
    .gauge_help_id = help_id::GeneratorRight,
    .switch_help_id = help_id::GeneratorRight,
};

}  // namespace

constinit GaugeHeader frame::ModuleGauge = fuel_electrical::GeneratorSwitch<Right>::gauge_header();
