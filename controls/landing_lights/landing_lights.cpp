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

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, help_id::LandingLights),
    parent({0, 0, 50, 50}, help_id::LandingLights),
    child({0, 0, 50, 50}, Cursor::Hand, MouseFlags::LeftClick, key_event::LandingLights),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Landing Lights",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 50,
    .mouse_areas = MouseAreas.data(),
};
