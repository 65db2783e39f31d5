// "@GAUGE_NAME@": a needle dial showing @TOKEN_NAME@ as it is, over a
// background that carries the whole dial. Its numbers are in @NAME@_tables.h.
#include "@NAME@_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace @NAME@_gauge;

namespace {

// Without the panel's power the needle falls to zero.
constinit auto ZeroWithoutPower = failures({{failure_key::PowerLost, FailureAction::Zero}});

constinit NeedleElement Needle = {
    .header = {.kind = ElementKind::Needle, .resource_id = NeedleBitmap, .position = NeedlePosition,
               .pivot = NeedlePivot, .gauge_header = &ModuleGauge, .failure_list = ZeroWithoutPower.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(Token),
    .callback = {},  // none: the host shows the value as is, beyond the scale at its end marks
    .calibration = Rows.data(),
    .calibration_rows = Rows.size(),
    .turning_rate = TurningRate,
};

constinit auto BackgroundChildren = children({&Needle.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Luminous | ImageFlags::Transparent},
};

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "@GAUGE_NAME@",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 34,
    .mouse_areas = nullptr,
};
