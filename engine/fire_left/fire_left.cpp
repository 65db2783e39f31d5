// "Engine Fire Left": the left engine's fire warning light, showing the
// host's fire warning variable as it is: dark at 0, the red FIRE lamp at 1.
#include "fire_left_resources.h"
#include "frame/module.h"

using namespace frame;
using namespace fire_left;

namespace {

constinit auto DarkWithoutPower = failures({
    {failure_key::PowerLost, FailureAction::NoDraw},
    {failure_key::AnnunciatorPower, FailureAction::NoDraw},
});

constinit IconElement Lamp = {
    .header = {.kind = ElementKind::Icon, .resource_id = LampBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = DarkWithoutPower.data(),
               .image_flags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::FireLeft),
    .switch_mode = 3,
    .state_count = LampStates,
    .scroll = {0, 0},
    .callback = {},
};

constinit auto BackgroundChildren = children({&Lamp.header});

// All key colour: it only gives the gauge its extent.
constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Engine Fire Left",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 50,
    .mouse_areas = nullptr,
};
