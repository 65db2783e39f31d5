// "Voltmeter": the electrical bus voltage in whole volts, three red
// characters on the small dark red window. The gauge takes no clicks; its
// area gives the tooltip.
#include <algorithm>
#include <cstdio>

#include "frame/module.h"
#include "voltmeter_window.h"

using namespace frame;

namespace {

using namespace voltmeter;

// Whole volts fit the three characters from -99 to 999; beyond them the
// reading stands at the end it passed (999, or -99; an infinity likewise),
// and a value that is not a number reads 0.
constexpr int32_t LowestShown = -99;
constexpr int32_t HighestShown = 999;

double VoltageTextCallback(ElementHeader* element) {
  auto* s = reinterpret_cast<StringElement*>(element);
  const int32_t volts = clamp_whole(s->variables[0].value.number, LowestShown, HighestShown);
  std::snprintf(s->text, s->max_chars + 1, "%3d", volts);
  return volts;
}

constinit auto ReadingFailures = failures({{failure_key::PowerLost, FailureAction::Zero}});

constinit StringElement Reading = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = TextPosition, .pivot = {0, 0},
               .gauge_header = &ModuleGauge, .failure_list = ReadingFailures.data(),
               .image_flags = ImageFlags::Bright | ImageFlags::Erase},
    .variables = {bind(token::Voltage), bind(0), bind(0)},
    .callback = VoltageTextCallback,
    .box = TextBox,
    .foreground_rgb = ReadingRgb,
    .background_rgb = WindowMain.rgb,
    .highlight_rgb = ReadingRgb,
    .font_face = "Courier New",
    .font_weight = 400,
    .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 3,
    .highlights = nullptr,
};

constinit auto BackgroundChildren = children({&Reading.header});

constinit StaticImageElement BackgroundImage = background_image(resource::Background, BackgroundChildren.data());

constinit auto MouseAreas = tooltip_areas({0, 0, 27, 15}, help_id::Voltmeter);

constinit auto Root = children({&BackgroundImage.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge =
    gauge_700({.gauge_name = "Voltmeter",
               .root_slot = Root.data(),
               .default_width_mm = 27,
               .mouse_areas = MouseAreas.data()});
