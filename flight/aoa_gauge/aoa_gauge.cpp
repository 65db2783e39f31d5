// "AOA": the angle-of-attack dial. Unlike the other single-needle dials, its
// bitmaps are numbered 0x100 up, the face and the needle both hang from the
// background, the face is not erased before it is drawn, the needle follows
// the value without a turning limit, and only the needle reacts to a failure.
#include "aoa_gauge_tables.h"
#include "frame/needle_dial.h"

using namespace frame;
using namespace frame::needle_dial;
using namespace aoa_gauge;

namespace {

// The tooltip stands on the outer parent itself.
constexpr DialSpec Spec = {
    .bitmaps = DialBitmaps,
    .centre = NeedlePosition,
    .pivot = NeedlePivot,
    .face_flags = ImageFlags::Luminous | ImageFlags::Transparent,
    .face_failures = FaceFailures::None,
    .needles_hang = NeedlesHang::BesideFace,
    .turning_rate = NoTurningLimit,
    .tooltip = {.placement = TooltipPlacement::WholeGauge, .help_id = help_id::AngleOfAttack},
};

constexpr FailureEntry ZeroWithoutAirData[] = {{failure_key::AirData, FailureAction::Zero}};

constexpr NeedleBinding AngleOfAttackNeedle[] = {
    {.token = token::AngleOfAttack, .callback = nullptr},
};

constinit Dial AngleOfAttackDial(Spec, AngleOfAttackScale, ZeroWithoutAirData, AngleOfAttackNeedle);

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge(AngleOfAttackDial, Spec, {.gauge_name = "AOA", .default_width_mm = DefaultWidthMm});
