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

constexpr auto Spec = engine_dial::spec(rpm_left::Size, rpm_left::DialCentre, help_id::EngineRpm);

constinit engine_dial::Dial Dial(Spec, rpm_left::RpmScale, DialFailures, Needles);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    needle_dial::gauge(Dial, Spec, {.gauge_name = "RPMLEFT", .default_width_mm = rpm_left::DefaultWidthMm});
