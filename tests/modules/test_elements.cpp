// A header-version-700 test gauge with one element of each behaviour the
// host must get right: calibration across a full turn and on a decreasing
// table, turning rate, icon ranges, strings with highlights, failure
// precedence, a moving image, and mouse areas that overlap.
#include <cstdio>

#include "frame/module.h"

using namespace frame;

namespace {

// Describes one gauge entirely as constant tables that point at one another. Each element takes
// its common part from this helper or spells it out, binds one of the variables 100 to 109, and is
// listed in RootChildren under the background, which Root hands to ModuleGauge. Callbacks receive
// only the ElementHeader and cast it back to the element that holds it, so a callback must be
// attached to the element type it expects. Mouse areas hang on ModuleGauge directly, apart from
// the tree of elements.
constexpr ElementHeader header(ElementKind kind, int32_t id, Point position, const FailureRecord* failures = nullptr,
                               Point pivot = {0, 0}) {
  return ElementHeader{.kind = kind, .resource_id = id, .position = position, .pivot = pivot,
                       .gauge_header = &ModuleGauge, .failure_list = failures,
                       .image_flags = ImageFlags::Transparent};
}

// 0 and 1000 point the same way: a full turn apart.
constinit auto FullTurnRows = calibration({{0, {20, 0}}, {500, {40, 20}}, {1000, {20, 0}}});
// Values decreasing in the order of travel.
constinit auto DecreasingRows = calibration({{100, {20, 0}}, {0, {40, 20}}});
// Each point gives a direction as seen from the needle's position (20, 20): (20, 0) is straight up
// and (40, 20) straight right, so 90 units span 90 degrees. Rated and FailingNeedle share this
// table.
constinit auto QuarterRows = calibration({{0, {20, 0}}, {90, {40, 20}}});
// 0 at the top, 59 at 354 degrees: a dial that closes on itself.
constinit auto ClockRows = calibration({{0, {20, 0}}, {59, {-1, -179}}});

// The pivot (2, 2) is the point the needle bitmap 0x1200 is drawn around, and (20, 20) is the
// middle of the 40-pixel background. calibration_rows is written by hand and must match the
// table's length.
constinit NeedleElement FullTurn = {.header = header(ElementKind::Needle, 0x1200, {20, 20}, nullptr, {2, 2}),
                                    .variable = bind(100), .calibration = FullTurnRows.data(), .calibration_rows = 3};
constinit NeedleElement Decreasing = {.header = header(ElementKind::Needle, 0x1200, {20, 20}, nullptr, {2, 2}),
                                      .variable = bind(101), .calibration = DecreasingRows.data(), .calibration_rows = 2};
constinit NeedleElement Rated = {.header = header(ElementKind::Needle, 0x1200, {20, 20}, nullptr, {2, 2}),
                                 .variable = bind(102), .calibration = QuarterRows.data(), .calibration_rows = 2,
                                 .turning_rate = 6};
// Seen from (20, 20) the last row's point is 21 left and 199 up, about 6 degrees short of the top.
// Going from 59 to 0 is thus 6 degrees forward or 354 back.
constinit NeedleElement ClockHand = {.header = header(ElementKind::Needle, 0x1200, {20, 20}, nullptr, {2, 2}),
                                     .variable = bind(103), .calibration = ClockRows.data(), .calibration_rows = 2,
                                     .turning_rate = 6};

// Three states take three bitmaps with consecutive ids, 0x1100 to 0x1102, which the art pack fills
// with three different colours.
constinit IconElement ThreeStates = {.header = header(ElementKind::Icon, 0x1100, {0, 0}), .variable = bind(104),
                                     .switch_mode = 3, .state_count = 3};

double NumberTextCallback(ElementHeader* element) {
  auto* s = reinterpret_cast<StringElement*>(element);
  int32_t n = wrap_i32(s->variables[0].value.number);
  // The size counts the terminator, so at most max_chars characters are kept: with max_chars 4,
  // -12345 becomes "-123". The return value is still the whole number.
  snprintf(s->text, s->max_chars + 1, "%d", n);
  return n;
}

constinit auto TextFailures = failures({{30, FailureAction::Freeze}, {31, FailureAction::Zero}});
// Key 7 stands twice, the range 2 to 9 runs beyond the four characters of max_chars, and 5 to 6
// lies wholly beyond them.
constinit auto TextHighlights = highlights({{7, 0, 1}, {8, 2, 9}, {9, 5, 6}, {7, 3, 3}});

// The header is written out because the helper above fixes the image flags to Transparent. The
// callback reads the first variable alone.
constinit StringElement Text = {
    .header = {.kind = ElementKind::String, .resource_id = -1, .position = {2, 2}, .gauge_header = &ModuleGauge,
               .failure_list = TextFailures.data(), .image_flags = ImageFlags::Bright | ImageFlags::Erase},
    .variables = {bind(105), bind(0), bind(0)},
    .callback = NumberTextCallback,
    .box = {30, 12},
    .foreground_rgb = 0x008000, .background_rgb = 0x080808, .highlight_rgb = 0xFFFF00,
    .font_face = "Courier New", .font_weight = 400, .font_charset = 1,
    .draw_text_flags = DrawTextFlags::CentredLine,
    .max_chars = 4,
    .highlights = TextHighlights.data(),
};

// Shared by the failing icon and the failing needle, so each of the three failures concerns both.
constinit auto AllActions = failures({{40, FailureAction::Freeze}, {41, FailureAction::Zero}, {42, FailureAction::NoDraw}});

constinit IconElement FailingIcon = {.header = header(ElementKind::Icon, 0x1100, {0, 0}, AllActions.data()),
                                     .variable = bind(106), .switch_mode = 3, .state_count = 3};
constinit NeedleElement FailingNeedle = {.header = header(ElementKind::Needle, 0x1200, {20, 20}, AllActions.data(), {2, 2}),
                                         .variable = bind(107), .calibration = QuarterRows.data(), .calibration_rows = 2};

// The 5 lies outside the x axis's range of 0 to 0.
double StillCallback(ElementHeader*) { return 5; }

// The y range of 0 to 9 matches the strip's ten cells of 13 pixels; cell 9 begins at pixel 117.
constinit MovingImageElement Drum = {
    .header = header(ElementKind::MovingImage, 0x2000, {5, 5}),
    .x = {.variable = bind(0), .callback = StillCallback, .minimum = 0, .maximum = 0},
    .y = {.variable = bind(108), .callback = {}, .minimum = 0, .maximum = 9},
};

// Lit by its variable minus one: 1 shows the only state, 0 shows nothing.
double MinusOneCallback(ElementHeader* element) {
  return reinterpret_cast<IconElement*>(element)->variable.value.number - 1;
}
constinit IconElement Lamp = {.header = header(ElementKind::Icon, 0x1101, {0, 0}), .variable = bind(109),
                              .switch_mode = 3, .state_count = 1, .callback = MinusOneCallback};

// Sends the value 1, where areas that name an event directly send 0, so the tests can tell the two
// apart.
int32_t RepeatClick(Point*, uint32_t) {
  host().trigger_key_event(0x10003, 1);
  return 0;
}

// A child's rectangle counts from its parent's corner: {5, 5, 10, 10} under the parent at (10, 0)
// covers x 15 to 25 and y 5 to 15. Each parent needs its own end_parent, the last one closing
// WholeGauge.
constinit auto MouseAreas = mouse_areas({
    parent(WholeGauge, 0xAC00),
    parent({0, 0, 10, 10}, 0xAB16),  // a tooltip without clicks
    end_parent(),
    parent({10, 0, 20, 20}, 0xAB0E),
    child({0, 0, 20, 20}, Cursor::Hand, MouseFlags::LeftClick, 0x10001),
    child({5, 5, 10, 10}, Cursor::UpArrow, MouseFlags::LeftClickRepeat, 0x10002),  // hidden by the first
    end_parent(),
    parent({0, 20, 40, 20}, 0xAB57),
    child({0, 0, 20, 20}, Cursor::DownArrow, MouseFlags::LeftClickRepeat, RepeatClick),
    child({20, 0, 20, 20}, Cursor::Hand, MouseFlags::LeftClick, 0x10004),
    end_parent(),
    end_parent(),
});

// An element missing from this list is not reachable from the gauge.
constinit auto RootChildren = children({&FullTurn.header, &Decreasing.header, &Rated.header, &ClockHand.header,
                                        &ThreeStates.header, &Text.header, &FailingIcon.header, &FailingNeedle.header,
                                        &Drum.header, &Lamp.header});

constinit StaticImageElement Background = {
    .header = {.kind = ElementKind::StaticImage, .resource_id = 0x1000, .gauge_header = &ModuleGauge,
               .children = RootChildren.data(), .image_flags = ImageFlags::Transparent},
};

constinit auto Root = children({&Background.header});

}  // namespace

// Defined last because it points at the tables above, while they already hold its address.
constinit GaugeHeader frame::ModuleGauge = {
    .header_version = HeaderVersion700,
    .gauge_name = "TestElements",
    .root_slot = Root.data(),
    .lifecycle = ForwardingLifecycle,
    .default_width_mm = 40,
    .mouse_areas = MouseAreas.data(),
};
