// "AOA": the angle-of-attack dial. Unlike the other single-needle dials, its
// bitmaps are numbered 0x100 up, the face and the needle both hang from the
// background, the face is not erased before it is drawn, the needle follows
// the value without a turning limit, and only the needle reacts to a failure.
#include "aoa_gauge_tables.h"
#include "flight/single_needle_dial.h"

using namespace frame;
using namespace flight::single_needle_dial;
using namespace aoa_gauge;

namespace {

constinit auto Scale = calibration(AngleOfAttackScale);

constinit auto ZeroWithoutAirData = failures({{failure_key::AirData, FailureAction::Zero}});

constinit StaticImageElement DialFace = dial_face({
    .resource_id = DialFaceBitmap,
    .image_flags = ImageFlags::Luminous | ImageFlags::Transparent,
    .children = nullptr,
    .failure_list = nullptr,
});

constinit NeedleElement Needle = needle({
    .resource_id = NeedleBitmap,
    .position = NeedlePosition,
    .pivot = NeedlePivot,
    .token = token::AngleOfAttack,
    .callback = nullptr,
    .calibration = Scale.data(),
    .calibration_rows = Scale.size(),
    .turning_rate = NoTurningLimit,
    .failure_list = ZeroWithoutAirData.data(),
});

constinit auto BackgroundChildren = children({&DialFace.header, &Needle.header});

constinit StaticImageElement Background = background({
    .resource_id = BackgroundBitmap,
    .children = BackgroundChildren.data(),
});

constinit auto Root = children({&Background.header});

// The tooltip stands on the outer parent itself.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::AngleOfAttack),
    end_parent(),
});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = gauge({
    .gauge_name = "AOA",
    .root_slot = Root.data(),
    .default_width_mm = 241,
    .mouse_areas = MouseAreas.data(),
});
