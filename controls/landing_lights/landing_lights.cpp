// "Landing Lights": the landing lights switch, three levers moved together.
// A click anywhere on the gauge operates it; the icon shows down (off) or up (on).
#include "frame/module.h"

using namespace frame;

namespace {

constinit IconElement SwitchIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .position = {0, 0},
               .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::LandingLightsSwitch),
    .switch_mode = 3,
    .state_count = 2,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&SwitchIcon.header});

constinit StaticImageElement Background = background_image(0x1000, BackgroundChildren.data());

constinit auto MouseAreas = one_click_areas({0, 0, 50, 50}, help_id::LandingLights, help_id::LandingLights, key_event::LandingLights);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Landing Lights",
               .root_slot = Root.data(),
               .default_width_mm = 50,
               .mouse_areas = MouseAreas.data()});
