// "CabinPressureAltitude": the cabin altitude dial. The background is the
// whole instrument with a needle painted at 0; the dial face covers that
// painted needle with the live one turning over it. It shows the value as is
// and has no mouse areas.
#include "cabin_altitude_tables.h"
#include "frame/needle_dial.h"

using namespace frame;
using namespace frame::needle_dial;
using namespace cabin_altitude;

namespace {

constexpr DialSpec Spec = {
    .bitmaps = DialBitmaps,
    .centre = NeedlePosition,
    .pivot = NeedlePivot,
    .tooltip = {.placement = TooltipPlacement::None},
};

constexpr FailureEntry ZeroWithoutPower[] = {{failure_key::PowerLost, FailureAction::Zero}};

constexpr NeedleBinding CabinAltitudeNeedle[] = {
    {.token = token::CabinAltitude, .callback = nullptr},
};

constinit Dial CabinAltitudeDial(Spec, CabinAltitudeScale, ZeroWithoutPower, CabinAltitudeNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge(CabinAltitudeDial, Spec, {.gauge_name = "CabinPressureAltitude", .default_width_mm = DefaultWidthMm});
