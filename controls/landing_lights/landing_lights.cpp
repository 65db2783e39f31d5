// "Landing Lights": the landing lights switch, three levers moved together.
// A click anywhere on the gauge operates it; the icon shows down (off) or up (on).
#include "frame/module.h"
#include "landing_lights_bitmaps.h"

using namespace frame;
using namespace landing_lights;

namespace {

constinit IconElement SwitchIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = LeverBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::LandingLightsSwitch),
    .switch_mode = 3,
    .state_count = LeverStates,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&SwitchIcon.header});

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

constinit auto MouseAreas = one_click_areas({0, 0, SwitchSize.width, SwitchSize.height}, help_id::LandingLights, help_id::LandingLights, key_event::LandingLights);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Landing Lights",
               .root_slot = Root.data(),
               .default_width_mm = DefaultWidthMm,
               .mouse_areas = MouseAreas.data()});
