// "Speed Brake Light": the SB OPEN legend, lit while the speed brake stands
// open beyond a fixed threshold.
#include "frame/module.h"
#include "speedbrake_light_bitmaps.h"

using namespace frame;
using namespace speedbrake_light;

namespace {

constexpr uint32_t OpenThreshold = 15500;

// The position's whole number as an unsigned 32-bit number: a negative one
// wraps to a huge number and lights the legend, one of 2^32 or more keeps its
// low 32 bits. NaN and the infinities count as 0 (dark).
double SpeedBrakeCallback(ElementHeader* element) {
  auto* icon = reinterpret_cast<IconElement*>(element);
  const uint32_t n = low_32_bits(icon->variable.value.number);
  return n > OpenThreshold ? 1.0 : 0.0;
}

constinit auto IconFailures = failures({{failure_key::PowerLost, FailureAction::NoDraw}, {failure_key::AnnunciatorPower, FailureAction::NoDraw}});

constinit IconElement LegendIcon = {
    .header = {.kind = ElementKind::Icon, .resource_id = LegendBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = IconFailures.data(),
               .image_flags = ImageFlags::Bright | ImageFlags::Erase | ImageFlags::Transparent},
    .variable = bind(token::SpeedBrake),
    .switch_mode = 3,
    .state_count = LegendStates,
    .scroll = {0, 0},
    .callback = SpeedBrakeCallback,
};

constinit auto BackgroundChildren = children({&LegendIcon.header});

constinit StaticImageElement Background = background_image(BackgroundBitmap, BackgroundChildren.data());

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Speed Brake Light",
               .root_slot = Root.data(),
               .default_width_mm = DefaultWidthMm,
               .mouse_areas = nullptr});
