// "AirframeG": the accelerometer, a half-face dial whose needle shows the
// airframe load factor, held to -4 g .. 6 g.
#include "frame/needle_dial.h"
#include "g_meter_tables.h"

using namespace frame;
using namespace frame::needle_dial;
using namespace g_meter;

namespace {

constexpr DialSpec Spec = with_tooltip(DialBitmaps, NeedlePosition, NeedlePivot,
                                       {0, 0, BackgroundSize.width, BackgroundSize.height}, help_id::Accelerometer);

constexpr FailureEntry ZeroWithoutPower[] = {{failure_key::PowerLost, FailureAction::Zero}};

constexpr NeedleBinding LoadFactorNeedle[] = {
    {.token = token::LoadFactor, .callback = NeedleClampCallback<-4800, 7200>},
};

constinit Dial Accelerometer(Spec, LoadFactorScale, ZeroWithoutPower, LoadFactorNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge(Accelerometer, Spec, {.gauge_name = "AirframeG", .default_width_mm = DefaultWidthMm});
