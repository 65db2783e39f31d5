// "@GAUGE_NAME@": a two-position lever switch. A click anywhere on it sends
// its key event; the lever shows @TOKEN_NAME@, down (0) or up (1). Its
// numbers are in @NAME@_tables.h.
#include "@NAME@_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace @NAME@_gauge;

namespace {

// The lever as the background draws it, down, with the icon laid over it.
constinit IconElement Lever = {
    .header = {.kind = ElementKind::Icon, .resource_id = LeverBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .image_flags = ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(Token),
    .switch_mode = 3,
    .state_count = LeverStates,
    .scroll = {0, 0},
};

constinit auto BackgroundChildren = children({&Lever.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    child({0, 0, SwitchSize.width, SwitchSize.height}, Cursor::Hand, MouseFlags::LeftClick, KeyEvent),
    end_parent(),
});

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "@GAUGE_NAME@",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .reserved = 0,
    .default_width_mm = 13,
    .mouse_areas = MouseAreas.data(),
};
