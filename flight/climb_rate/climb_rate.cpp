// "VSI": the vertical speed indicator, climbs over the top and descents
// under the bottom, held just beyond the ends of its scale.
#include "climb_rate_tables.h"
#include "flight/single_needle_dial.h"

using namespace frame;
using namespace flight::single_needle_dial;
using namespace climb_rate;

namespace {

constinit auto Scale = calibration(VerticalSpeedScale);

// Dead without power or air data; stuck where it stood when the static
// ports block.
constinit auto DialFailures = failures({
    {failure_key::PowerLost, FailureAction::Zero},
    {failure_key::AirData, FailureAction::Zero},
    {failure_key::StaticBlocked, FailureAction::Freeze},
});

constinit NeedleElement Needle = needle({
    .resource_id = NeedleBitmap,
    .position = NeedlePosition,
    .pivot = NeedlePivot,
    .token = token::VerticalSpeed,
    .callback = NeedleClampCallback<-7001.0, 7001.0>,
    .calibration = Scale.data(),
    .calibration_rows = Scale.size(),
    .turning_rate = SteadyTurningRate,
    .failure_list = DialFailures.data(),
});

constinit auto DialFaceChildren = children({&Needle.header});

constinit StaticImageElement DialFace = dial_face({
    .resource_id = DialFaceBitmap,
    .image_flags = FaceFlags,
    .children = DialFaceChildren.data(),
    .failure_list = DialFailures.data(),
});

constinit auto BackgroundChildren = children({&DialFace.header});

constinit StaticImageElement Background = background({
    .resource_id = BackgroundBitmap,
    .children = BackgroundChildren.data(),
});

constinit auto Root = children({&Background.header});

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent({0, 0, 98, 98}, help_id::VerticalSpeed),
    end_parent(),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge({
    .gauge_name = "VSI",
    .root_slot = Root.data(),
    .default_width_mm = 98,
    .mouse_areas = MouseAreas.data(),
});
