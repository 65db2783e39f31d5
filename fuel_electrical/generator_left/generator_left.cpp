// "GeneratorLeft": the left generator switch. A click anywhere on it asks the
// host to flip the switch; the lever shows what the host reports.
#include "fuel_electrical/generator_switch.h"

using namespace frame;

namespace {

constexpr fuel_electrical::GeneratorSide Left = {
    .gauge_name = "GeneratorLeft",
    .switch_token = token::GeneratorLeftSwitch,
    .click_event = key_event::GeneratorLeft,
    .gauge_help_id = help_id::None,
    .switch_help_id = help_id::GeneratorLeft,
};

}  // namespace

constinit GaugeHeader frame::ModuleGauge = fuel_electrical::GeneratorSwitch<Left>::gauge_header();
