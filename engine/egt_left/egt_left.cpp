// "EGTleft": the left engine's exhaust gas temperature on a round dial. The
// needle shows the variable unchanged; the dial falls to zero when the panel
// loses power. Zero lies below the scale's first row, so the needle then
// stands at 500, as it does for any temperature below 500 (the host shows a
// value beyond the first or last row at that row).
#include "egt_left_dial.h"

using namespace frame;

namespace {

constexpr engine_dial::NeedleBinding Needles[] = {
    {.token = token::EgtLeft, .callback = nullptr},
};

constexpr FailureEntry DialFailures[] = {
    {failure_key::PowerLost, FailureAction::Zero},
};

constinit engine_dial::Dial Dial({.centre = egt_left::DialCentre,
                                  .tooltip_box = {0, 0, egt_left::Width, egt_left::Height},
                                  .help_id = help_id::ExhaustGasTemperature},
                                 egt_left::EgtScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "EGTleft",
    .root_slot = Dial.root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 67,
    .mouse_areas = Dial.mouse_areas.data(),
};
