// Modules whose declarations check out but whose load-time code misbehaves:
// it ends the process as if all were well, never returns, sleeps for ever,
// or takes memory without bound. One source, one behaviour per build
// (chosen by a definition). The host must refuse each without ending,
// hanging or growing itself.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "frame/module.h"

using namespace frame;

namespace {

[[maybe_unused]] volatile unsigned long Spins = 0;

__attribute__((constructor)) void AtLoad() {
#if defined(MISBEHAVE_EXIT)
  _exit(0);
#elif defined(MISBEHAVE_SPIN)
  for (;;) Spins = Spins + 1;
#elif defined(MISBEHAVE_SLEEP)
  for (;;) pause();
#elif defined(MISBEHAVE_GROW)
  for (;;) {
    void* block = std::malloc(1 << 20);
    if (!block) _exit(3);
    std::memset(block, 1, 1 << 20);
  }
#endif
}

constinit IconElement Icon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
    .variable = bind(13),
    .switch_mode = 3,
    .state_count = 1,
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
    .gauge_name = "Misbehaving",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
};
