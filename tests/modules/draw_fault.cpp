// A module whose every output passes the host's checks, but whose drawing
// puts Cairo into its error state: from its FaultAtUpdate-th update on it
// shows its lamp, a bitmap 8192 pixels wide (as wide as a module's bitmap
// may be), which it hides until then (a value that is no state). Drawn at four device pixels a pixel or more, that
// is wider than a Cairo image may be, so the lamp's picture cannot be made
// and drawing it leaves the context in error. Until then it draws as any
// gauge does. Its bitmaps are the fixtures' with the wide one added (see
// test_art.cpp, TEST_WIDE_BITMAP).
#include "frame/module.h"

using namespace frame;

namespace {

constexpr int FaultAtUpdate = 4;
int Updates = 0;

double LampCallback(ElementHeader*) { return ++Updates >= FaultAtUpdate ? 0 : -1; }

constinit IconElement Lamp = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1400, .position = {10, 10}, .gauge_header = &ModuleGauge},
    .variable = bind(0),
    .switch_mode = 3,
    .state_count = 1,
    .callback = LampCallback,
};
constinit auto BackgroundChildren = children({&Lamp.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data()},
};
constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "DrawFault",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
};
