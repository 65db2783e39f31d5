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
constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Engine Fire Left",
               .root_slot = Root.data(),
               .default_width_mm = 50,
               .mouse_areas = nullptr});
