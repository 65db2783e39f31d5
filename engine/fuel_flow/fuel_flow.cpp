// "DualFuelFlow": both engines' fuel flow on one dial, needle L for the left
// engine and needle R above it for the right. The needles show the variables
// unchanged; the dial falls to zero (both needles at the left) when the panel
// loses power and when the fuel flow sensing fails.
#include "fuel_flow_dial.h"

using namespace frame;

namespace {

constexpr engine_dial::NeedleBinding Needles[] = {
    {.token = token::FuelFlowLeft, .callback = nullptr},
    {.token = token::FuelFlowRight, .callback = nullptr},
};

constexpr FailureEntry DialFailures[] = {
    {failure_key::PowerLost, FailureAction::Zero},
    {failure_key::FuelFlowSensing, FailureAction::Zero},
};

constinit engine_dial::Dial Dial({.centre = fuel_flow::DialCentre,
                                  .tooltip_box = {0, 0, fuel_flow::Width, fuel_flow::Height},
                                  .help_id = help_id::FuelFlow},
                                 fuel_flow::FuelFlowScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "DualFuelFlow",
    .root_slot = Dial.root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 68,
    .mouse_areas = Dial.mouse_areas.data(),
};
