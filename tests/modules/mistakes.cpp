// A small gauge made with one deliberate mistake per build (chosen by a
// MISTAKE_ definition), for the checks that name a gauge maker's mistakes:
// a background (element 1) with a needle (2), an icon (3) holding a second
// picture (4), and a text (5); a mouse list of the whole gauge with one
// button. Built without sanitizers and in source order, so that a list left
// without its terminator runs into the object declared after it.
#include <cmath>
#include <cstring>

#include "frame/module.h"

using namespace frame;

// Objects that must stand one right after the other: in one section, at
// their natural alignment (no larger one the compiler might choose).
#define NEXT_TO_EACH_OTHER __attribute__((section(".data.mistakes"), aligned(8)))

namespace {

constexpr ElementHeader header(ElementKind kind, int32_t id, Point position, Point pivot = {0, 0}) {
  return ElementHeader{.kind = kind, .resource_id = id, .position = position, .pivot = pivot,
                       .gauge_header = &ModuleGauge, .image_flags = ImageFlags::Transparent};
}

#if defined(MISTAKE_CALIBRATION_NOT_RISING)
constinit auto NeedleRows = calibration({{0, {20, 0}}, {50, {40, 20}}, {30, {20, 40}}, {100, {0, 20}}});
#elif defined(MISTAKE_ROWS_ANTICLOCKWISE)
constinit auto NeedleRows = calibration({{0, {20, 0}}, {50, {0, 20}}, {100, {20, 40}}});
#else
constinit auto NeedleRows = calibration({{0, {20, 0}}, {50, {40, 20}}, {100, {20, 40}}});
#endif
#if defined(MISTAKE_ROW_COUNT_BEYOND_TABLE)
constexpr uint32_t NeedleRowCount = 4;
#else
constexpr uint32_t NeedleRowCount = 3;
#endif

#if defined(MISTAKE_UNKNOWN_TOKEN)
constexpr uint32_t NeedleToken = 9999;
#else
constexpr uint32_t NeedleToken = token::Airspeed;
#endif

[[maybe_unused]] double NanCallback(ElementHeader* e) {
  const double v = reinterpret_cast<NeedleElement*>(e)->variable.value.number;
  return v / v;  // 0 / 0 on the trial's values
}
[[maybe_unused]] double InfinityCallback(ElementHeader* e) {
  return 1 / reinterpret_cast<IconElement*>(e)->variable.value.number;  // 1 / 0 on the trial's values
}

double TextCallback(ElementHeader* e) {
  auto* s = reinterpret_cast<StringElement*>(e);
#if defined(MISTAKE_STRING_OVERRUN)
  std::memcpy(s->text, "123456", 7);  // six characters into a text of three
#else
  std::memcpy(s->text, "123", 4);
#endif
  return 0;
}

constinit NeedleElement Needle = {
    .header = header(ElementKind::Needle, 0x1200, {20, 20}, {2, 2}),
    .variable = bind(NeedleToken),
#if defined(MISTAKE_NEEDLE_NAN)
    .callback = NanCallback,
#endif
    .calibration = NeedleRows.data(),
    .calibration_rows = NeedleRowCount,
};

// Element 4, placed after the list a mistake leaves without its end (a
// record that starts with kind 0, static image).
extern StaticImageElement Picture;
#define PICTURE constinit StaticImageElement Picture = {.header = header(ElementKind::StaticImage, 0x1000, {0, 0})}
constinit auto IconChildren = children({&Picture.header});

#if defined(MISTAKE_FAILURE_LIST_NOT_ENDED)
// Two records and no end: what follows is element 4's record.
NEXT_TO_EACH_OTHER constinit FailureRecord IconFailures[] = {{20, FailureAction::Zero, 0}, {21, FailureAction::NoDraw, 0}};
NEXT_TO_EACH_OTHER PICTURE;
#else
constinit auto IconFailures = failures({{20, FailureAction::Zero}, {21, FailureAction::NoDraw}});
#endif

constinit IconElement Icon = {
    .header = {.kind = ElementKind::Icon, .resource_id = 0x1100, .gauge_header = &ModuleGauge,
               .children = IconChildren.data(), .failure_list = std::data(IconFailures),
               .image_flags = ImageFlags::Transparent},
    .variable = bind(token::Airspeed),
    .switch_mode = 3,
    .state_count = 3,
#if defined(MISTAKE_ICON_INFINITY)
    .callback = InfinityCallback,
#endif
};

constinit StringElement Text = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = {2, 2}, .gauge_header = &ModuleGauge,
               .image_flags = ImageFlags::Bright | ImageFlags::Erase},
    .variables = {bind(token::Airspeed), bind(0), bind(0)},
    .callback = TextCallback,
    .box = {30, 12},
    .foreground_rgb = 0x00FF00, .background_rgb = 0x000000, .highlight_rgb = 0xFFFF00,
    .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 3,
};

#if defined(MISTAKE_UNKNOWN_HELP_ID)
constexpr uint32_t GaugeHelp = 0xABFF;
#else
constexpr uint32_t GaugeHelp = help_id::Clock;
#endif
#if defined(MISTAKE_UNKNOWN_KEY_EVENT)
constexpr uint32_t ButtonEvent = 0x1FFFF;
#else
constexpr uint32_t ButtonEvent = key_event::PitotHeat;
#endif
#if defined(MISTAKE_MOUSE_BOX_OUTSIDE)
constexpr Box ButtonBox{0, 30, 20, 20};  // reaches 10 pixels below the 40-pixel gauge
#else
constexpr Box ButtonBox{0, 20, 20, 20};
#endif

#if defined(MISTAKE_MOUSE_LIST_NOT_ENDED)
// No end of list: what follows is element 4's record.
NEXT_TO_EACH_OTHER constinit MouseArea MouseAreas[] = {
    parent(WholeGauge, GaugeHelp),
    child(ButtonBox, Cursor::Hand, MouseFlags::LeftClick, ButtonEvent),
    end_parent(),
};
NEXT_TO_EACH_OTHER PICTURE;
#else
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, GaugeHelp),
    child(ButtonBox, Cursor::Hand, MouseFlags::LeftClick, ButtonEvent),
    end_parent(),
});
#endif

#if defined(MISTAKE_CHILD_LIST_NOT_ENDED)
// Three children and no end: what follows is element 4's record.
NEXT_TO_EACH_OTHER constinit ElementHeader* RootChildren[] = {&Needle.header, &Icon.header, &Text.header};
NEXT_TO_EACH_OTHER PICTURE;
#else
constinit auto RootChildren = children({&Needle.header, &Icon.header, &Text.header});
#endif
#if !defined(MISTAKE_CHILD_LIST_NOT_ENDED) && !defined(MISTAKE_FAILURE_LIST_NOT_ENDED) && !defined(MISTAKE_MOUSE_LIST_NOT_ENDED)
PICTURE;
#endif

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = std::data(RootChildren), .image_flags = ImageFlags::Transparent},
};

constinit auto Root = children({&Background.header});

}  // namespace

constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "Mistakes",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
    .mouse_areas = std::data(MouseAreas),
};
