// "PitotHeat": the pitot heat switch. A click anywhere on the gauge operates
// the switch; the icon shows the switch state, lever down (off) or up (on).
#include "frame/module.h"

using namespace frame;

namespace {

constinit auto IconFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constinit IconElement SwitchIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = IconFailures.data(),
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::PitotHeatSwitch),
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
    parent(WholeGauge, help_id::PitotHeat),
    parent({0, 0, 31, 34}, help_id::Switch),
    child({0, 0, 31, 34}, Cursor::Hand, MouseFlags::LeftClick, key_event::PitotHeat),
    end_parent(),
    end_parent(),
});

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "PitotHeat",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 31,
    .mouse_areas = MouseAreas.data(),
};
