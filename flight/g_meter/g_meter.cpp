// "AirframeG": the accelerometer, a half-face dial whose needle shows the
// airframe load factor, held to -4 g .. 6 g.
#include "flight/single_needle_dial.h"
#include "g_meter_tables.h"

using namespace frame;
using namespace flight::single_needle_dial;
using namespace g_meter;

namespace {

constinit auto Scale = calibration(LoadFactorScale);

constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constinit NeedleElement Needle = needle({
    .resource_id = NeedleBitmap,
    .position = NeedlePosition,
    .pivot = NeedlePivot,
    .token = token::LoadFactor,
    .callback = NeedleClampCallback<-4800.0, 7200.0>,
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

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    parent({0, 0, 92, 92}, help_id::Accelerometer),
    end_parent(),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge({
    .gauge_name = "AirframeG",
    .root_slot = Root.data(),
    .default_width_mm = 92,
    .mouse_areas = MouseAreas.data(),
});
