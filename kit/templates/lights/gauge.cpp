// "@GAUGE_NAME@": a warning light, lit while @TOKEN_NAME@ is not 0 and
// dark without the annunciators' power. Its numbers are in @NAME@_tables.h.
#include "@NAME@_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace @NAME@_gauge;

namespace {

// The icon's state: 1 (lit) for any value but 0, and for NaN 0 (dark).
double LampCallback(ElementHeader* element) {
  const double value = reinterpret_cast<IconElement*>(element)->variable.value.number;
  return value != 0 && value == value ? 1 : 0;
}

constinit auto DarkWithoutPower = failures({
    {failure_key::PowerLost, FailureAction::NoDraw},
    {failure_key::AnnunciatorPower, FailureAction::NoDraw},
});

constinit IconElement Lamp = {
    .header = {.kind = ElementKind::Icon, .resource_id = LampBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = DarkWithoutPower.data(),
               .image_flags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(Token),
    .switch_mode = 3,
    .state_count = LampStates,
    .scroll = {0, 0},
    .callback = LampCallback,
};

constinit auto BackgroundChildren = children({&Lamp.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "@GAUGE_NAME@",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 20,
    .mouse_areas = nullptr,
};
