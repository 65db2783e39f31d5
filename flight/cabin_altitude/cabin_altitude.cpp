// "CabinPressureAltitude": the cabin altitude dial. The background is the
// whole instrument with a needle painted at 0; the dial face covers that
// painted needle with the live one turning over it. It shows the value as is
// and has no mouse areas.
#include "cabin_altitude_tables.h"
#include "flight/single_needle_dial.h"

using namespace frame;
using namespace flight::single_needle_dial;
using namespace cabin_altitude;

namespace {

constinit auto Scale = calibration(CabinAltitudeScale);

constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constinit NeedleElement Needle = needle({
    .resource_id = NeedleBitmap,
    .position = NeedlePosition,
    .pivot = NeedlePivot,
    .token = token::CabinAltitude,
    .callback = nullptr,
    .calibration = Scale.data(),
    .calibration_rows = Scale.size(),
    .turning_rate = SteadyTurningRate,
    .failure_list = ZeroWithoutPower.data(),
});

constinit auto DialFaceChildren = children({&Needle.header});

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

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge({
    .gauge_name = "CabinPressureAltitude",
    .root_slot = Root.data(),
    .default_width_mm = 57,
    .mouse_areas = nullptr,
});
