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

constexpr auto Spec = engine_dial::spec(egt_left::Size, egt_left::DialCentre, help_id::ExhaustGasTemperature);

constinit engine_dial::Dial Dial(Spec, egt_left::EgtScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(Dial, Spec, {.gauge_name = "EGTleft", .default_width_mm = egt_left::DefaultWidthMm});
