// "PitotHeat": the pitot heat switch. A click anywhere on the gauge operates
// the switch; the icon shows the switch state, lever down (off) or up (on).
#include "frame/module.h"
#include "pitot_heat_bitmaps.h"

using namespace frame;
using namespace pitot_heat;

namespace {

constinit auto IconFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constinit IconElement SwitchIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = LeverBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = IconFailures.data(),
               .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::PitotHeatSwitch),
    .switch_mode = 3,
    .state_count = LeverStates,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&SwitchIcon.header});

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

constinit auto MouseAreas = one_click_areas({0, 0, SwitchSize.width, SwitchSize.height}, help_id::PitotHeat, help_id::Switch, key_event::PitotHeat);

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "PitotHeat",
               .root_slot = Root.data(),
               .default_width_mm = DefaultWidthMm,
               .mouse_areas = MouseAreas.data()});
