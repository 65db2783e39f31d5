// A gauge whose tooltips come from outside the host's table: its own table
// of texts (TOOLTIPS_OWN; TOOLTIPS_BAD holds one text that is no printable
// text), or none at all, for a layout to give it one (TOOLTIPS_NONE).
#include "frame/module.h"
#include "frame/tooltips.h"

using namespace frame;

namespace {

#if defined(TOOLTIPS_NONE)
constexpr uint32_t GaugeHelp = 0, ButtonHelp = 0;
#else
// Ids the host has no text for.
constexpr uint32_t GaugeHelp = 0xAE01, ButtonHelp = 0xAE02;
#endif

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, GaugeHelp),
    parent({0, 0, 20, 20}, ButtonHelp),
    end_parent(),
    end_parent(),
});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Transparent},
};
constinit auto Root = children({&Background.header});

}  // namespace

#if defined(TOOLTIPS_OWN)
GAUGE_TOOLTIPS({GaugeHelp, "Own gauge tooltip"}, {ButtonHelp, "Own button tooltip, \xC2\xB0 and all"});
#elif defined(TOOLTIPS_BAD)
GAUGE_TOOLTIPS({GaugeHelp, "Own gauge tooltip"}, {ButtonHelp, "\x1B[31mred\x1B[0m"});
#endif

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "OwnTooltips",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
    .mouse_areas = MouseAreas.data(),
};
