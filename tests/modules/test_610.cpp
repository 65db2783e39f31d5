// A header-version-610 test gauge: callbacks given their ModuleVar or their
// first value, a moving image, an update routine of its own, and a mouse
// list the module installs, registers and unregisters itself.
#include <cstdio>

#include "frame/module.h"

using namespace frame;

namespace {

// Belongs to no element, so in this gauge only the lookup in OwnUpdate refreshes it.
ModuleVar OwnLookup = bind(113);

// Writes the doubled number back into the variable as well as returning it: 30 becomes 60 in both
// places. A second call with no fresh lookup in between would give 120.
double DoublingCallback(ModuleVar* var) {
  var->value.number *= 2;
  return var->value.number;
}
double FixedCallback(ModuleVar*) { return 1; }
double PassCallback(ModuleVar* var) { return var->value.number; }

// Declared ahead because TextCallback writes into Text while Text's own initializer names
// TextCallback.
extern StringElement Text;
// Is handed only a number, not its element, so it has to reach Text by name.
double TextCallback(double value) {
  // The size leaves room for the terminator: with max_chars 4, 42 becomes two spaces and "42", and
  // 12345 is cut to "1234".
  snprintf(Text.text, Text.max_chars + 1, "%4d", wrap_i32(value));
  return value;
}

// Seen from the needle's centre at {20, 20}, the rows run from straight up to straight right.
// DoublingCallback comes first, so a variable at 50 already reaches the row for 100.
constinit auto Rows = calibration({{0, {20, 0}}, {100, {40, 20}}});

constinit StringElement Text = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = {2, 30}, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Bright | ImageFlags::Erase},
    .variables = {bind(112), bind(0), bind(0)},
    .callback = TextCallback,
    .box = {30, 10},
    .foreground_rgb = 0xCA9835, .background_rgb = 0x000000, .highlight_rgb = 0xCA9835,
    .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 4,
};
constinit auto DrumChildren = children({&Text.header});

constinit MovingImageElement Drum = {
    .header = {.kind = ElementKind::MovingImage, .resource_id = 0x2000, .position = {5, 5}, .gauge_header = &ModuleGauge,
               .children = DrumChildren.data(), .image_flags = ImageFlags::Transparent},
    .x = {.variable = bind(0), .callback = FixedCallback, .minimum = 0, .maximum = 0},
    .y = {.variable = bind(111), .callback = PassCallback, .minimum = 0, .maximum = 9},
};
constinit auto NeedleChildren = children({&Drum.header});

// calibration_rows is written by hand and must change together with Rows.
constinit NeedleElement Needle = {
    .header = {.kind = ElementKind::Needle, .resource_id = 0x1200, .position = {20, 20}, .pivot = {2, 2},
               .gauge_header = &ModuleGauge, .children = NeedleChildren.data(), .image_flags = ImageFlags::Transparent},
    .variable = bind(110),
    .callback = DoublingCallback,
    .calibration = Rows.data(),
    .calibration_rows = 2,
    .turning_rate = 0,
    .turning_centre = {20, 20},
};
constinit auto BackgroundChildren = children({&Needle.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = BackgroundChildren.data(), .image_flags = ImageFlags::Transparent},
};

int32_t DownClick(Point*, uint32_t) {
  host().trigger_key_event(0x10010, 1);
  return 0;
}
int32_t UpClick(Point*, uint32_t) {
  host().trigger_key_event(0x10011, 1);
  return 0;
}

// The two boxes share the top 20 pixels: a click at {25, 5} goes to UpClick, one at {5, 5} to
// DownClick.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge),
    child({0, 0, 20, 20}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, DownClick),
    child({20, 0, 20, 20}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, UpClick),
    end_parent(),
});

// Stands in for forward_update in the lifecycle, so it must call that itself after its own lookup.
void OwnUpdate() {
  host().lookup_var(&OwnLookup);
  forward_update();
}

// Older-style modules end nothing in their root slot.
ElementHeader* Root[] = {&Background.header};

}  // namespace

// The mouse list goes in through the lifecycle's template argument, not the mouse_areas field.
constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion610,
    .gauge_name = "Test610",
    .root_slot = Root,
    .lifecycle = lifecycle_610<MouseAreas>(OwnUpdate),
    .default_width_mm = 40,
};
