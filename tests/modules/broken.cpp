// Deliberately broken module files for the loader's tests. One source, one
// fault per build (chosen by a definition); each defines its own exports
// where the fault lies in them.
#include "frame/module.h"

using namespace frame;

namespace {

#if defined(BROKEN_MISSING_BITMAP)
constexpr int32_t IconBitmap = 0x1500;  // not carried by the module
#elif defined(BROKEN_MALFORMED_BITMAP)
constexpr int32_t IconBitmap = 0x1300;  // carried, but cut short
#else
constexpr int32_t IconBitmap = 0x1100;
#endif

extern StaticImageElement Background;

#if defined(BROKEN_CYCLE)
constinit auto IconChildren = children({&Background.header});  // the root again: a loop
#endif

constinit IconElement Icon = {
    .header = {.kind = ElementKind::Icon, .resource_id = IconBitmap, .gauge_header = &ModuleGauge,
#if defined(BROKEN_CYCLE)
               .children = IconChildren.data(),
#endif
               .image_flags = ImageFlags::Transparent},
    .variable = bind(13),
    .switch_mode = 3,
    .state_count = 1,
};
constinit auto BackgroundChildren = children({&Icon.header});

[[maybe_unused]] constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data(), .image_flags = ImageFlags::Transparent},
};

#if defined(BROKEN_WILD_POINTER)
// A root that points nowhere the module owns.
ElementHeader* Root[] = {reinterpret_cast<ElementHeader*>(uintptr_t(0x1000)), nullptr};
#else
constinit auto Root = children({&Background.header});
#endif

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Broken",
#if defined(BROKEN_WILD_POINTER)
    .root_slot = Root,
#else
    .root_slot = Root.data(),
#endif
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
};

#if defined(BROKEN_WRONG_ID) || defined(BROKEN_NO_GAUGE) || defined(BROKEN_TWO_GAUGES)
namespace {
void nothing() {}
#if defined(BROKEN_NO_GAUGE)
GaugeHeader* const GaugeList[] = {nullptr};
#elif defined(BROKEN_TWO_GAUGES)
GaugeHeader* const GaugeList[] = {&ModuleGauge, &ModuleGauge, nullptr};
#else
GaugeHeader* const GaugeList[] = {&ModuleGauge, nullptr};
#endif
}  // namespace

extern "C" {
__attribute__((visibility("default"))) frame::Linkage Linkage = {
#if defined(BROKEN_WRONG_ID)
    .module_id = 0x12,
#else
    .module_id = ModuleId,
#endif
    .module_init = nothing,
    .module_deinit = nothing,
    .gauges = GaugeList,
};
__attribute__((visibility("default"))) frame::ImportTable ImportTable = {
    .entries = {{ServicesImportId, nullptr}, {0, nullptr}},
};
}
#endif
