// "FuelShutoffRight": the right engine's fuel shutoff lever. The upper half
// opens the valve, the lower half closes it; the lever shows what the host
// reports.
#include "fuel_electrical/fuel_shutoff_switch.h"

using namespace frame;

namespace {

constexpr fuel_electrical::FuelShutoffSide Right = {
    .gauge_name = "FuelShutoffRight",
    .switch_token = token::FuelShutoffRight,
    .upper_half_event = key_event::FuelShutoffRightOpen,
    .lower_half_event = key_event::FuelShutoffRightClose,
};

}  // namespace

constinit GaugeHeader frame::ModuleGauge = fuel_electrical::FuelShutoffSwitch<Right>::gauge_header();
