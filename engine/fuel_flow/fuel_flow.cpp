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

constexpr auto Spec = engine_dial::spec(fuel_flow::Size, fuel_flow::DialCentre, help_id::FuelFlow);

constinit engine_dial::Dial Dial(Spec, fuel_flow::FuelFlowScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(Dial, Spec, {.gauge_name = "DualFuelFlow", .default_width_mm = fuel_flow::DefaultWidthMm});
