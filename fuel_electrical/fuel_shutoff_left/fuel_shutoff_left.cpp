// "FuelShutoffLeft": the left engine's fuel shutoff lever. The upper half
// opens the valve, the lower half closes it; the lever shows what the host
// reports.
#include "fuel_electrical/fuel_shutoff_switch.h"

using namespace frame;

namespace {

constexpr fuel_electrical::FuelShutoffSide Left = {
    .gauge_name = "FuelShutoffLeft",
    .switch_token = token::FuelShutoffLeft,
    .upper_half_event = key_event::FuelShutoffLeftOpen,
    .lower_half_event = key_event::FuelShutoffLeftClose,
};

}  // namespace

constinit GaugeHeader frame::ModuleGauge = fuel_electrical::FuelShutoffSwitch<Left>::gauge_header();
