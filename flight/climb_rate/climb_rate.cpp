// "VSI": the vertical speed indicator, climbs over the top and descents
// under the bottom, held just beyond the ends of its scale.
#include "climb_rate_tables.h"
#include "frame/needle_dial.h"

using namespace frame;
using namespace frame::needle_dial;
using namespace climb_rate;

namespace {

constexpr DialSpec Spec = with_tooltip(DialBitmaps, NeedlePosition, NeedlePivot,
                                       {0, 0, BackgroundSize.width, BackgroundSize.height}, help_id::VerticalSpeed);

// Dead without power or air data; stuck where it stood when the static
// ports block.
constexpr FailureEntry DialFailures[] = {
    {failure_key::PowerLost, FailureAction::Zero},
    {failure_key::AirData, FailureAction::Zero},
    {failure_key::StaticBlocked, FailureAction::Freeze},
};

constexpr NeedleBinding VerticalSpeedNeedle[] = {
    {.token = token::VerticalSpeed, .callback = NeedleClampCallback<-7001, 7001>},
};

constinit Dial VerticalSpeedIndicator(Spec, VerticalSpeedScale, DialFailures, VerticalSpeedNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge(VerticalSpeedIndicator, Spec, {.gauge_name = "VSI", .default_width_mm = DefaultWidthMm});
