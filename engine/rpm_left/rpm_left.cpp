// "RPMLEFT": the left engine's rpm in percent on a round dial. The needle
// shows the variable unchanged; the dial falls to zero (the needle at the top)
// when the panel loses power and when the fuel quantity sensing fails.
#include "rpm_left_dial.h"

using namespace frame;

namespace {

constexpr engine_dial::NeedleBinding Needles[] = {
    {.token = token::RpmLeft, .callback = nullptr},
};

constexpr FailureEntry DialFailures[] = {
    {failure_key::PowerLost, FailureAction::Zero},
    {failure_key::FuelQuantitySensing, FailureAction::Zero},
};

constinit engine_dial::Dial Dial({.centre = rpm_left::DialCentre,
                                  .tooltip_box = {0, 0, rpm_left::Width, rpm_left::Height},
                                  .help_id = help_id::EngineRpm},
                                 rpm_left::RpmScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "RPMLEFT",
    .root_slot = Dial.root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 68,
    .mouse_areas = Dial.mouse_areas.data(),
};
