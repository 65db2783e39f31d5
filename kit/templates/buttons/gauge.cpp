// "@GAUGE_NAME@": a text window showing @TOKEN_NAME@ between two push
// buttons, one that sends a key event down and one up, repeated while held.
// Its numbers are in @NAME@_tables.h.
#include <cstdio>

#include "@NAME@_tables.h"
#include "frame/module.h"

using namespace frame;
using namespace @NAME@_gauge;

namespace {

// The value as a whole number, limited to what the window holds; NaN shows 0.
double WindowCallback(ElementHeader* element) {
  auto* string = reinterpret_cast<StringElement*>(element);
  const int32_t shown = clamp_whole(string->variables[0].value.number, -999, 9999);
  if (string->text) std::snprintf(string->text, WindowChars + 1, "%d", int(shown));
  return shown;
}

constinit auto DarkWithoutPower = failures({{failure_key::PowerLost, FailureAction::NoDraw}});

constinit StringElement Window = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = WindowPosition,
               .gauge_header = &ModuleGauge, .failure_list = DarkWithoutPower.data(),
               .image_flags = ImageFlags::Erase | ImageFlags::Bright},
    .variables = {bind(Token)},
    .callback = WindowCallback,
    .box = WindowSize,
    .foreground_rgb = TextRgb, .background_rgb = WindowRgb, .highlight_rgb = TextRgb,
    .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = WindowChars,
};

constinit auto BackgroundChildren = children({&Window.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = BackgroundBitmap, .position = {0, 0},
               .gauge_header = &ModuleGauge, .children = BackgroundChildren.data(),
               .image_flags = ImageFlags::Transparent},
};

constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    child(DownButton, Cursor::DownArrow, MouseFlags::LeftClickRepeat, DownKeyEvent),
    child(UpButton, Cursor::UpArrow, MouseFlags::LeftClickRepeat, UpKeyEvent),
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
    .default_width_mm = 30,
    .mouse_areas = MouseAreas.data(),
};
