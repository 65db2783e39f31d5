// A module whose declarations check out but whose callback crashes on its
// first update: the host must refuse it without going down itself.
#include "frame/module.h"

using namespace frame;

namespace {

volatile int* volatile Nowhere = nullptr;

double CrashingCallback(ElementHeader*) {
  *Nowhere = 1;
  return 0;
}

constinit IconElement Icon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
    .variable = bind(13),
    .switch_mode = 3,
    .state_count = 1,
    .callback = CrashingCallback,
};
constinit auto BackgroundChildren = children({&Icon.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data(), .image_flags = ImageFlags::Transparent},
};
constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Crashing",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
};
