// "RadioAlt": the radar altimeter, the height above the ground in metres
// on a dial graduated in feet up to 5000 ft.
#include "flight/single_needle_dial.h"
#include "radar_height_tables.h"

using namespace frame;
using namespace flight::single_needle_dial;
using namespace radar_height;

namespace {

constinit auto Scale = calibration(HeightScale);

constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constinit NeedleElement Needle = needle({
    .resource_id = NeedleBitmap,
    .position = NeedlePosition,
    .pivot = NeedlePivot,
    .token = token::RadarHeight,
    .callback = NeedleClampCallback<0.0, 1524.0>,
    .calibration = Scale.data(),
    .calibration_rows = Scale.size(),
    .turning_rate = SteadyTurningRate,
    .failure_list = ZeroWithoutPower.data(),
});

constinit auto DialFaceChildren = children({&Needle.header});

// The face (73 x 69) is larger than the background it stands on (68 x 68).
constinit StaticImageElement DialFace = dial_face({
    .resource_id = DialFaceBitmap,
    .image_flags = FaceFlags,
    .children = DialFaceChildren.data(),
    .failure_list = ZeroWithoutPower.data(),
});

constinit auto BackgroundChildren = children({&DialFace.header});

constinit StaticImageElement Background = background({
    .resource_id = BackgroundBitmap,
    .children = BackgroundChildren.data(),
});

constinit auto Root = children({&Background.header});

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent({0, 0, 73, 69}, help_id::RadarAltitude),
    end_parent(),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge({
    .gauge_name = "RadioAlt",
    .root_slot = Root.data(),
    .default_width_mm = 73,
    .mouse_areas = MouseAreas.data(),
});
