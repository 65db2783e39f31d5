// The worker boundary: what a worker hands back is checked before the host
// uses any of it, and what the host does with it (drawing, the mouse, the
// warnings it passes on, the key events it performs) holds whatever it is
// given. A gauge whose worker hands back something bad is stopped alone,
// saying what was wrong in one line; the other gauges go on unchanged.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "frame/tokens.h"
#include "host/compose/panel_view.h"
#include "host/contain/contained_gauge.h"
#include "host/contain/description.h"
#include "host/contain/protocol.h"
#include "host/draw/renderer.h"
#include "host/evaluate/bounded_log.h"
#include "host/evaluate/calibration.h"
#include "host/evaluate/gauge_instance.h"
#include "host/load/declaration_limits.h"
#include "host/probe/probe.h"
#include "bad_output_cases.h"
#include "contained_panel.h"
#include "support.h"

namespace panel {
namespace {

using contain::check_outputs;
// NaN compares false with every number, so a range test written as "below the minimum or above the
// maximum" would let it through. That is why it has cases of its own beside the huge and infinite
// ones.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// ---- The check of a response, rule by rule.

// What the worker of the test fixture with every kind of element hands back
// after an update and a press: a response that passes.
struct GoodResponse {
  // Opened by its initializer, so it is ready before the constructor body makes a gauge from it.
  // It stays a member because the tests go on to read its descriptions, and draw with it, after
  // that gauge is gone.
  std::unique_ptr<ModuleFile> module = ModuleFile::open(test::test_module("test_elements"));
  GaugeOutputs outputs;
  // Runs a real gauge once and gathers its results. The host and the gauge end with the
  // constructor, so what the tests spoil is this object's own data, and a change to one response
  // cannot reach the next.
  GoodResponse() {
    Host host(std::make_unique<NoSystems>());
    GaugeInstance gauge(host, *module);
    gauge.install();
    // Set between install and update, so that the one update made here already works with this
    // selection.
    host.state().selection = 8;
    gauge.update();
    // The press follows the update and comes before the mouse calls are gathered. Without it there
    // would be no call from this gauge to hand back.
    gauge.press(15, 25);
    outputs.installed = true;
    outputs.display = gauge.display();
    // Look-ups, key events and warnings are written by hand rather than taken from the gauge. They
    // are small valid lists: three look-ups, one event and one warning, against limits of 4096,
    // 1024 and 16.
    outputs.lookups = {1, 2, 3};
    outputs.key_events = {{0x10003, 1}};
    outputs.mouse_calls = gauge.mouse_function_calls();
    outputs.mouse_registered = true;
    outputs.mouse_areas = gauge.mouse().areas();
    outputs.warnings = {"a warning"};
  }
  // The display entry of the first element of a kind.
  ElementDisplay& first(frame::ElementKind kind) {
    // Returns a reference into outputs.display, so that a case can change the entry in place. It
    // no longer holds once the list grows or shrinks.
    for (ElementDisplay& d : outputs.display)
      if (d.kind == kind) return d;
    // Ends the test with an exception if the fixture has lost the kind a case is about, since
    // there is no entry to return a reference to.
    throw std::logic_error("no element of that kind");
  }
};

// One way to break a good response. spoil gets a fresh GoodResponse for each case, so the cases do
// not depend on their order.
struct BadResponse {
  const char* name;
  std::function<void(GoodResponse&)> spoil;
  const char* problem;  // the start of what the check says
};

using K = frame::ElementKind;

// The expected texts are tied to the fixture: 11 elements and 8 areas, the needle as element 2,
// the icon 6, the string 7 and the moving image 10. Elements are counted from 1 in the messages
// and areas from 0, so display[3] is "element 4" but mouse_areas[2] is "area 2". Some cases break
// more than one rule and so fix the order of the checks: 4097 copies of one area also repeat its
// entry number, yet the count is what must be named.
const BadResponse BadResponses[] = {
    {"a_display_one_element_short", [](GoodResponse& r) { r.outputs.display.pop_back(); },
     "a bad display (10 elements, described with 11)"},
    {"a_display_one_element_long", [](GoodResponse& r) { r.outputs.display.push_back({}); },
     "a bad display (12 elements, described with 11)"},
    {"an_index_not_as_described", [](GoodResponse& r) { r.outputs.display[3].index = 9; },
     "a bad display (element 4: its index is 9)"},
    {"a_parent_not_as_described", [](GoodResponse& r) { r.outputs.display[3].parent = 3; },
     "a bad display (element 4: its parent is 3, described as 1)"},
    {"a_kind_not_as_described", [](GoodResponse& r) { r.first(K::Icon).kind = K::MovingImage; },
     "a bad display (element 6: it is handed back as a moving image, described as an icon)"},
    {"a_kind_that_is_none", [](GoodResponse& r) { r.outputs.display[0].kind = frame::ElementKind(77); },
     "a bad display (element 1: it is handed back as no kind of element, described as a static image)"},
    {"a_resource_not_as_described", [](GoodResponse& r) { r.outputs.display[0].resource = 0x7FFFFFFF; },
     "a bad display (element 1: its resource is 2147483647, described as 4096)"},
    {"a_needle_angle_of_NaN", [](GoodResponse& r) { r.first(K::Needle).angle_deg = NaN; },
     "a bad display (element 2: needle angle is NaN)"},
    {"an_infinite_needle_angle", [](GoodResponse& r) { r.first(K::Needle).angle_deg = -Inf; },
     "a bad display (element 2: needle angle is minus infinite)"},
    {"a_huge_needle_angle", [](GoodResponse& r) { r.first(K::Needle).angle_deg = 1e300; },
     "a bad display (element 2: needle angle is 1e+300 degrees, outside [0, 360))"},
    {"a_needle_angle_of_a_full_turn", [](GoodResponse& r) { r.first(K::Needle).angle_deg = 360; },
     "a bad display (element 2: needle angle is 360 degrees"},
    {"a_negative_needle_angle", [](GoodResponse& r) { r.first(K::Needle).angle_deg = -0.5; },
     "a bad display (element 2: needle angle is -0.5 degrees"},
    {"an_angle_on_another_element", [](GoodResponse& r) { r.outputs.display[0].angle_deg = NaN; },
     "a bad display (element 1: needle angle is NaN)"},
    {"an_icon_state_past_its_bitmaps", [](GoodResponse& r) { r.first(K::Icon).state = 3; },
     "a bad display (element 6: icon state 3 of 3 states)"},
    {"an_icon_state_far_past_its_bitmaps", [](GoodResponse& r) { r.first(K::Icon).state = 0x7FFFFFFF; },
     "a bad display (element 6: icon state 2147483647 of 3 states)"},
    {"a_negative_icon_state", [](GoodResponse& r) { r.first(K::Icon).state = -1; },
     "a bad display (element 6: icon state -1 of 3 states)"},
    {"a_state_on_an_element_that_is_no_icon", [](GoodResponse& r) { r.outputs.display[0].state = 0; },
     "a bad display (element 1: a state on an element that is no icon)"},
    {"a_text_longer_than_declared", [](GoodResponse& r) { r.first(K::String).text = "12345"; },
     "a bad display (element 7: a text of 5 characters, longer than its 4)"},
    {"a_flood_of_text", [](GoodResponse& r) { r.first(K::String).text.assign(400000, 'W'); },
     "a bad display (element 7: a text of 400000 characters, longer than its 4)"},
    {"a_text_on_an_element_that_is_no_string", [](GoodResponse& r) { r.outputs.display[0].text = "x"; },
     "a bad display (element 1: a text on an element that is no string)"},
    {"highlights_on_an_element_that_is_no_string", [](GoodResponse& r) { r.outputs.display[0].highlight = {{0, 0}}; },
     "a bad display (element 1: highlights on an element that is no string)"},
    {"a_flood_of_highlights", [](GoodResponse& r) {
       // A text of one character makes the range {0, 0} a good one. So the number of ranges is all
       // that is wrong here, 60000 against 256.
       r.first(K::String).text = "1";
       r.first(K::String).highlight.assign(60000, {0, 0});
     },
     "a bad display (element 7: 60000 highlight ranges, at most 256)"},
    {"a_highlight_past_the_text", [](GoodResponse& r) {
       // Both ends of a range are inclusive and count from 0, so a text of two characters allows 0
       // and 1. The range {1, 2} starts inside the text and ends one past it.
       r.first(K::String).text = "12";
       r.first(K::String).highlight = {{1, 2}};
     },
     "a bad display (element 7: highlight range [1, 2] outside its text of 2 characters)"},
    {"a_highlight_before_the_text", [](GoodResponse& r) {
       // The end, 0, is a good position; the start before the first character is what must be
       // refused.
       r.first(K::String).text = "12";
       r.first(K::String).highlight = {{-1, 0}};
     },
     "a bad display (element 7: highlight range [-1, 0]"},
    {"a_highlight_that_ends_before_it_starts", [](GoodResponse& r) {
       // Both ends lie inside the text here, so checking each end against the length alone would
       // let this range through. It is refused for its order.
       r.first(K::String).text = "12";
       r.first(K::String).highlight = {{1, 0}};
     },
     "a bad display (element 7: highlight range [1, 0]"},
    {"a_negative_offset", [](GoodResponse& r) { r.first(K::MovingImage).offset_y = -1; },
     "a bad display (element 10: moving-image offset -1 outside [0, 65536])"},
    {"a_huge_offset", [](GoodResponse& r) { r.first(K::MovingImage).offset_x = 0x7FFFFFFF; },
     "a bad display (element 10: moving-image offset 2147483647 outside [0, 65536])"},
    {"too_many_key_events", [](GoodResponse& r) { r.outputs.key_events.assign(1025, {1, 1}); },
     "too many key events (1025, at most 1024)"},
    {"too_many_lookups", [](GoodResponse& r) { r.outputs.lookups.assign(4097, 1); }, "too many look-ups (4097, at most 4096)"},
    {"too_many_mouse_calls", [](GoodResponse& r) { r.outputs.mouse_calls.assign(1025, {1, 0}); },
     "too many mouse function calls (1025, at most 1024)"},
    {"a_mouse_call_of_no_area", [](GoodResponse& r) { r.outputs.mouse_calls = {{0, 0}}; },
     "a mouse function call of area entry 0"},
    {"too_many_mouse_areas", [](GoodResponse& r) { r.outputs.mouse_areas.resize(4097, r.outputs.mouse_areas[0]); },
     "too many mouse areas (4097, at most 4096)"},
    {"an_area_entry_out_of_order", [](GoodResponse& r) { r.outputs.mouse_areas[2].entry = 1; },
     "bad mouse areas (area 2: its entry 1 is not after the one before)"},
    {"an_area_that_is_its_own_parent", [](GoodResponse& r) { r.outputs.mouse_areas[2].parent = 2; },
     "bad mouse areas (area 2: it is its own parent)"},
    {"an_area_whose_parent_comes_after_it", [](GoodResponse& r) { r.outputs.mouse_areas[2].parent = 5; },
     "bad mouse areas (area 2: its parent 5 is no area before it)"},
    {"an_area_whose_parent_is_out_of_range", [](GoodResponse& r) { r.outputs.mouse_areas[2].parent = -1000000; },
     "bad mouse areas (area 2: its parent -1000000 is no area before it)"},
    {"an_area_box_at_NaN", [](GoodResponse& r) { r.outputs.mouse_areas[1].x = NaN; },
     "bad mouse areas (area 1: its box holds NaN)"},
    {"an_infinite_area_box", [](GoodResponse& r) { r.outputs.mouse_areas[1].width = Inf; },
     "bad mouse areas (area 1: its box holds infinite)"},
    {"a_huge_area_box", [](GoodResponse& r) { r.outputs.mouse_areas[1].y = 1e300; },
     "bad mouse areas (area 1: its box holds 1e+300)"},
    {"an_area_of_negative_size", [](GoodResponse& r) { r.outputs.mouse_areas[1].height = -1; },
     "bad mouse areas (area 1: its box has a negative size)"},
    {"an_area_that_is_its_own_inner_area", [](GoodResponse& r) { r.outputs.mouse_areas[0].inner.push_back(0); },
     "bad mouse areas (area 0: it is its own inner area)"},
    {"an_inner_area_out_of_range", [](GoodResponse& r) { r.outputs.mouse_areas[0].inner.push_back(1000000); },
     "bad mouse areas (area 0: inner area 1000000 of 8 areas)"},
    {"a_negative_inner_area", [](GoodResponse& r) { r.outputs.mouse_areas[0].inner = {-1}; },
     "bad mouse areas (area 0: inner area -1 of 8 areas)"},
    {"an_inner_area_listed_twice", [](GoodResponse& r) { r.outputs.mouse_areas[0].inner.push_back(r.outputs.mouse_areas[0].inner.back()); },
     "bad mouse areas (area 0: inner area 5 does not come after it and the one before)"},
    {"an_inner_area_of_another_parent", [](GoodResponse& r) { r.outputs.mouse_areas[1].inner = {3}; },
     "bad mouse areas (area 1: inner area 3 has 2 as its parent)"},
    {"an_area_missing_from_its_parents_inner_areas", [](GoodResponse& r) { r.outputs.mouse_areas[2].inner.pop_back(); },
     "bad mouse areas (an area is missing from its parent's inner areas)"},
    {"too_many_warnings", [](GoodResponse& r) { r.outputs.warnings.assign(17, "w"); }, "too many warnings (17, at most 16)"},
    {"a_warning_too_long", [](GoodResponse& r) { r.outputs.warnings = {std::string(513, 'w')}; },
     "a warning of 513 bytes (at most 512)"},
};

// GoogleTest finds this by the type's namespace and prints the name in its messages. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadResponse& r, std::ostream* os) { *os << r.name; }

// The fixture adds nothing but the parameter. The plain TEST below may share its name because
// parameterized cases are registered under their instance's prefix, as
// OneRuleEach/CheckOfAResponse.
class CheckOfAResponse : public testing::TestWithParam<BadResponse> {};

// The counterpart of the table: a check that refused everything would pass all the spoiled cases,
// and this test is where it would fail.
TEST(CheckOfAResponse, PassesWhatTheWorkerHandsBack) {
  GoodResponse r;
  ASSERT_EQ(r.outputs.mouse_areas.size(), 8u) << "the fixture the table is written for";
  EXPECT_EQ(check_outputs(r.outputs, r.module->descriptions()), "");
  // Left out, the display and the areas are not checked.
  r.outputs.display_included = false;
  // If the display were checked, an empty one would be refused as 0 elements described with 11. It
  // passes because display_included is false.
  r.outputs.display.clear();
  r.outputs.mouse_areas_included = false;
  // An area that would be refused if it were checked: it is the sole one in the list, and its
  // parent 7 is no area before it.
  ResolvedArea nonsense = r.outputs.mouse_areas[0];
  nonsense.entry = 0;
  nonsense.parent = 7;
  r.outputs.mouse_areas = {nonsense};
  EXPECT_EQ(check_outputs(r.outputs, r.module->descriptions()), "");
  // A cursor the host does not know, as a module may declare one, shows the normal pointer.
  GoodResponse declared;
  // Starts from a second GoodResponse, because the first one has lost its display and its areas
  // above. An unknown cursor must not stop a gauge, so the check has to answer with an empty text.
  declared.outputs.mouse_areas[1].cursor = frame::Cursor(1000);
  EXPECT_EQ(check_outputs(declared.outputs, declared.module->descriptions()), "");
}

// Spoils a fresh response and compares the start of the answer. Then the response is sent through
// the writer and the reader, and the check must give the same answer in full.
TEST_P(CheckOfAResponse, NamesTheFirstProblem) {
  GoodResponse r;
  GetParam().spoil(r);
  const std::string problem = check_outputs(r.outputs, r.module->descriptions());
  // rfind with position 0 looks at the start of the text alone, so this is a "starts with" test.
  // The table can therefore leave out the end of a message, as it does after "360 degrees".
  EXPECT_EQ(problem.rfind(GetParam().problem, 0), 0u) << problem;
  // The same bytes read back say the same.
  std::string bytes;
  // The reader has to accept what it can decode even when the values are bad, such as a NaN angle
  // or a kind of 77. Refusing those is the task of check_outputs, and the written form must not
  // hide or alter them on the way.
  write_outputs(bytes, r.outputs);
  GaugeOutputs read;
  ASSERT_TRUE(read_outputs(bytes, read));
  EXPECT_EQ(check_outputs(read, r.module->descriptions()), problem);
}

// GoogleTest requires these names to be unique, made of letters, digits and underscores. A new row
// in the table has to keep to that.
INSTANTIATE_TEST_SUITE_P(OneRuleEach, CheckOfAResponse, testing::ValuesIn(BadResponses),
                         [](const testing::TestParamInfo<BadResponse>& info) { return std::string(info.param.name); });

// ---- The check of a description, whatever a worker sends.

// A worker's description is bounded in size (its channel holds 1 MiB), but
// a short one can name many bitmaps the module does not carry: thousands of
// icons of thousands of states each. The host's check says so in a bounded
// number of lines, the first ones as a module file gets them.
TEST(CheckOfADescription, NamesAtMostABoundedNumberOfProblemsHoweverManyTheDescriptionHolds) {
  // Starts from the true description of a module and fills it up to the largest number of elements
  // with icons that name a bitmap the module lacks. So the problems begin right after the module's
  // own elements.
  auto file = ModuleFile::open(test::test_module("test_elements"));
  contain::ModuleDescription d = contain::describe(*file);
  contain::DescribedElement icon;
  icon.element.kind = frame::ElementKind::Icon;
  icon.element.parent = 1;
  icon.element.resource_id = 0x70000000;
  icon.element.state_count = declaration_limits::MaxIconStates;
  while (d.elements.size() < declaration_limits::MaxElements) {
    // Indexes count from 1. The fixture has 11 elements, so the first icon added gets 12, which is
    // also the element the first problem must name.
    icon.element.index = int(d.elements.size()) + 1;
    d.elements.push_back(icon);
  }
  // Written and read back so that the check sees what would arrive from a worker. The size is
  // asserted first, since a description too large for the channel would prove nothing about one
  // that can be sent.
  std::string bytes;
  contain::write_description(bytes, d);
  ASSERT_LE(bytes.size(), contain::OutputCapacity) << "a worker can send it";
  contain::ModuleDescription arrived;
  ASSERT_TRUE(contain::read_description(bytes, arrived));
  const std::vector<std::string> problems = contain::check_description(arrived, file->bitmaps(), {}, {});
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.front(), "element " + std::to_string(file->descriptions().size() + 1) + " names bitmap 0x70000000, which the module does not carry");
  // The one line more is the closing line, which says that the list was cut. The number of
  // problems listed does not grow with the number of elements or states.
  EXPECT_LE(problems.size(), contain::MaxCheckedProblems + 1);
  EXPECT_EQ(problems.back(), "and more problems (the first " + std::to_string(contain::MaxCheckedProblems) + " are shown)");
}

// ---- The mouse router, whatever areas it is given.

ResolvedArea area(int entry, int parent, std::vector<int> inner, bool child = false) {
  // All areas made here share one box of 40 by 40 at the origin, so a point inside it meets every
  // one of them and the router has to follow their links. The help id equals the entry number,
  // which lets a test tell whether an id came from the list. A parent of -1 stands for none.
  return {.entry = entry, .parent = parent, .child = child, .x = 0, .y = 0, .width = 40, .height = 40,
          .cursor = frame::Cursor::Hand, .help_id = uint32_t(entry), .mouse_flags = frame::MouseFlags::LeftClick,
          .key_event = 0, .function = nullptr, .inner = std::move(inner)};
}

// A list of areas given straight to the router, without check_outputs in between. The router has
// to hold on its own.
struct BadAreas {
  const char* name;
  std::vector<ResolvedArea> areas;
};

// parent and inner hold places in the list counted from 0, while entry counts from 1. In
// "two_areas_inside_each_other", area 0 lists area 1 as inner and area 1 lists area 0. Following
// the inner lists without a bound would go 0, 1, 0, 1 and never end.
const BadAreas BadAreaSets[] = {
    {"an_area_inside_itself", {area(1, -1, {0})}},
    {"an_area_that_is_its_own_parent", {area(1, 0, {})}},
    {"two_areas_inside_each_other", {area(1, 1, {1}), area(2, 0, {0}, true)}},
    {"a_parent_after_its_area", {area(1, -1, {1}), area(2, 2, {2}), area(3, 1, {1}, true)}},
    {"an_inner_index_of_a_million", {area(1, -1, {1000000})}},
    {"a_negative_inner_index", {area(1, -1, {-7})}},
    {"a_parent_index_of_a_million", {area(1, 1000000, {})}},
    {"boxes_at_NaN", {[] {
       // The helper always makes a sound box, so the NaN is put in afterwards, in a lambda called
       // on the spot. The vertical sides stay good, so just the horizontal comparisons meet a NaN.
       ResolvedArea a = area(1, -1, {});
       a.x = a.width = NaN;
       return a;
     }()}},
};

void PrintTo(const BadAreas& a, std::ostream* os) { *os << a.name; }

class MouseRouterGiven : public testing::TestWithParam<BadAreas> {};

// Asks the router about points around and inside the shared box. A router that looped would show
// as a test that never ends; one that left the list would give an index out of range, or touch
// memory that is not its own.
TEST_P(MouseRouterGiven, NeverLoopsNorLeavesTheList) {
  MouseRouter router;
  router.set_areas(GetParam().areas);
  const int n = int(router.areas().size());
  // The points lie left of the box, on its left edge, in the middle, just inside the right edge,
  // on that edge, and nowhere at all.
  for (double x : {-1.0, 0.0, 20.0, 39.9, 40.0, NaN})
    for (double y : {0.0, 20.0}) {
      // -1 means no area. Any other answer has to be a place in the list, since callers may index
      // with it.
      const int at = router.area_at(x, y), clickable = router.clickable_at(x, y);
      EXPECT_TRUE(at >= -1 && at < n) << at;
      EXPECT_TRUE(clickable >= -1 && clickable < n) << clickable;
      // The entries in these sets run from 1 to the number of areas and serve as help ids, so a
      // larger id cannot have come from the list.
      EXPECT_LE(router.help_id_at(x, y), uint32_t(n));
      // No particular cursor is expected for such areas; the call just has to return.
      router.cursor_at(x, y);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, MouseRouterGiven, testing::ValuesIn(BadAreaSets),
                         [](const testing::TestParamInfo<BadAreas>& info) { return std::string(info.param.name); });

// A router fed with the areas as handed back has to answer like the gauge's own router. That is
// what lets the host route the mouse from a worker's response.
TEST(MouseRouterGiven, GoodAreasAsTheyWereResolved) {
  GoodResponse r;
  MouseRouter router;
  router.set_areas(r.outputs.mouse_areas);
  Host host(std::make_unique<NoSystems>());
  GaugeInstance gauge(host, *r.module);
  gauge.install();
  // Samples the gauge at 0.5, 3.5 and so on up to 39.5, which makes 14 points a side and 196 in
  // all. The half keeps them off whole-number edges.
  for (double x = 0.5; x < 40; x += 3)
    for (double y = 0.5; y < 40; y += 3) {
      EXPECT_EQ(router.area_at(x, y), gauge.mouse().area_at(x, y)) << x << "," << y;
      EXPECT_EQ(router.help_id_at(x, y), gauge.mouse().help_id_at(x, y)) << x << "," << y;
    }
}

// ---- The calibration from finite rows.

TEST(Calibration, GivesFiniteAnglesFromRowsAsFarApartAsTheLargestNumbers) {
  // These are the ends of what a double holds. From -1e308 to 1e308 is a step of 2e308, beyond the
  // largest double of about 1.8e308, so a plain subtraction gives infinity. Between 0 and Tiny the
  // step is so small that dividing an angle by it overflows instead.
  const double Max = std::numeric_limits<double>::max(), Tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<std::vector<frame::NonlinearityTable>> tables = {
      {{20, 0, -1e308, 0, 0}, {40, 20, 1e308, 0, 0}},
      {{20, 0, 1e308, 0, 0}, {40, 20, -1e308, 0, 0}},
      {{20, 0, -Max, 0, 0}, {40, 20, Max, 0, 0}, {20, 40, -Max, 0, 0}},
      {{20, 0, 0, 0, 0}, {40, 20, Tiny, 0, 0}},
  };
  for (const auto& rows : tables) {
    // The point (20, 20) is the centre the angles are measured around. A row at (20, 0) lies
    // straight above it and gives 0 degrees, (40, 20) to its right gives 90, and (20, 40) below it
    // 180.
    Calibration c({20, 20}, rows);
    // The values go past the rows on both sides and include infinity and NaN. Whatever the value,
    // the angle must be finite and stay between the first and the last row's angle, also in the
    // tables whose values fall as the angle rises.
    for (double value : {-Max, -1e308, -1.0, -0.0, 0.0, Tiny, 1.0, 1e308, Max, Inf, -Inf, NaN}) {
      const double angle = c.angle_for(value);
      EXPECT_TRUE(std::isfinite(angle)) << value << " on rows from " << rows.front().value;
      // The margin allows for rounding in the last digits and for nothing more.
      EXPECT_GE(angle, c.row_angles_deg().front() - 1e-9);
      EXPECT_LE(angle, c.row_angles_deg().back() + 1e-9);
    }
  }
  // Worked through on the first table: 1e308 is its last row, at 90 degrees, and 0 lies halfway
  // between -1e308 and 1e308, so it gives 45. This rules out a calibration that stays finite
  // merely by clamping to an end.
  Calibration c({20, 20}, tables[0]);
  EXPECT_DOUBLE_EQ(c.angle_for(1e308), 90.0);
  EXPECT_DOUBLE_EQ(c.angle_for(0.0), 45.0);
}

TEST(Calibration, AGaugeCalibratedFromTheLargestNumbersRunsContainedAndShowsAFiniteAngle) {
  // The same gauge is probed inside the host's process and in a worker. The angle must come out
  // the same, so the worker's boundary neither refuses nor changes it.
  for (bool contained : {false, true}) {
    ProbeOptions o{.module = test::test_module("bad_output_huge_rows"), .actions = {"update:6"}, .contained = contained};
    const nlohmann::json report = run_probe(o);
    EXPECT_FALSE(report.contains("failure")) << report.dump();
    // Asserted before the value is read, because get<double>() throws on anything that is not a
    // number.
    ASSERT_TRUE(report["elements"][1]["angle"].is_number()) << report["elements"][1].dump();
    EXPECT_DOUBLE_EQ(report["elements"][1]["angle"].get<double>(), 90.0);
  }
}

// ---- Drawing, whatever display it is handed.

std::vector<uint32_t> picture(GaugeRenderer& renderer, const std::vector<ElementDisplay>& display,
                              cairo_status_t& status) {
  // Draws on a fresh surface with a fresh context for each call. A Cairo context keeps its first
  // error for good, so sharing one would blame a later picture for an earlier one.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, renderer.width_px(), renderer.height_px());
  cairo_t* cr = cairo_create(s);
  renderer.draw(cr, display, Lighting::Day);
  // Read before the context is destroyed, as its error state goes with it.
  status = cairo_status(cr);
  cairo_destroy(cr);
  // Cairo asks for a flush before the pixels are read directly, so that pending drawing has
  // reached the memory.
  cairo_surface_flush(s);
  std::vector<uint32_t> out;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
    // The stride counts bytes, so it is added to the byte pointer before the cast to 32-bit
    // pixels. Going row by row keeps any padding at the end of a row out of the result.
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    out.insert(out.end(), row, row + cairo_image_surface_get_width(s));
  }
  cairo_surface_destroy(s);
  return out;
}

TEST(Drawing, TakesKindsFromTheDescriptionAndDrawsHostileValuesWithoutAnErrorState) {
  GoodResponse r;
  GaugeRenderer renderer(*r.module, 2.0);
  cairo_status_t status;
  // The picture every later one is compared with. Its status is asserted first, since two failed
  // pictures could also be equal.
  const std::vector<uint32_t> good = picture(renderer, r.outputs.display, status);
  ASSERT_EQ(status, CAIRO_STATUS_SUCCESS);
  // Kinds handed back wrong are not what drawing goes by.
  std::vector<ElementDisplay> kinds = r.outputs.display;
  // Every element claims to be a needle, and the picture must still be the same pixel for pixel.
  // So the renderer takes the kind from the module's description and not from the display.
  for (ElementDisplay& d : kinds) d.kind = frame::ElementKind::Needle;
  EXPECT_EQ(picture(renderer, kinds, status), good);
  const std::vector<std::function<void(ElementDisplay&)>> hostile = {
      [](ElementDisplay& d) { d.angle_deg = NaN; },
      [](ElementDisplay& d) { d.angle_deg = 1e300; },
      [](ElementDisplay& d) { d.angle_deg = -Inf; },
      [](ElementDisplay& d) { d.state = 0x7FFFFFFF; },
      [](ElementDisplay& d) { d.state = -0x7FFFFFFF; },
      [](ElementDisplay& d) {
        d.text.assign(100000, 'W');
        d.highlight.assign(60000, {-5, 1 << 30});
      },
      [](ElementDisplay& d) { d.highlight = {{1 << 30, -(1 << 30)}, {0x7FFFFFFF, 0x7FFFFFFF}}; },
      [](ElementDisplay& d) { d.offset_x = d.offset_y = std::numeric_limits<int>::min(); },
      [](ElementDisplay& d) { d.offset_x = d.offset_y = std::numeric_limits<int>::max(); },
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    std::vector<ElementDisplay> display = r.outputs.display;
    // The bad value goes into every element whatever its kind, so a renderer that reads a field
    // for the wrong kind meets it too.
    for (ElementDisplay& d : display) hostile[i](d);
    picture(renderer, display, status);
    // No look is prescribed for such values; what counts is that drawing comes to an end and
    // leaves Cairo without an error. The display is copied afresh for each case, so the bad values
    // do not add up.
    EXPECT_EQ(status, CAIRO_STATUS_SUCCESS) << "case " << i << ": " << cairo_status_to_string(status);
  }
}

// ---- Warnings as the host tells them.

struct PrintableCase {
  // max_bytes limits the text as shown, in bytes and not in characters, after the escapes have
  // made it longer.
  const char* name;
  std::string text;
  size_t max_bytes;
  std::string shown;
};

// A cut text ends in "...", which counts towards the limit. Four characters of two bytes each need
// 8 bytes, so with a limit of 7 there are 4 left before the dots, room for two whole characters.
// Escapes such as \e are kept whole in the same way. Some literals are written in two pieces
// because a hex escape would take in the letters or digits that follow it, and the text holding a
// NUL gives its length of 5 because it would otherwise end there.
const PrintableCase PrintableCases[] = {
    {"plain_text_stays", "needle at 12.5 degrees", 100, "needle at 12.5 degrees"},
    {"an_escape_sequence_is_shown", "\x1b[2J\x1b]0;title\x07", 100, "\\e[2J\\e]0;title\\x07"},
    {"line_ends_and_tabs_are_shown", "one\ntwo\r\tthree", 100, "one\\ntwo\\r\\tthree"},
    {"delete_and_nul_are_shown", std::string("a\x7f" "b\0c", 5), 100, "a\\x7fb\\x00c"},
    {"utf8_stays", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x9B\xA9", 100, "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x9B\xA9"},
    {"invalid_utf8_is_shown_bytewise", "\xFF\xC3(\x80", 100, "\\xff\\xc3(\\x80"},
    {"overlong_forms_and_surrogates_are_shown_bytewise", "\xC0\xAF\xED\xA0\x80\xE0\x80\xAF", 100,
     "\\xc0\\xaf\\xed\\xa0\\x80\\xe0\\x80\\xaf"},
    {"a_sequence_cut_short_is_shown_bytewise", "ok\xE6\x97", 100, "ok\\xe6\\x97"},
    {"c1_controls_are_shown", "\xC2\x9B" "31m", 100, "\\u009b31m"},
    {"characters_that_reorder_text_are_shown", "abc\xE2\x80\xAE" "fed\xE2\x81\xA6", 100, "abc\\u202efed\\u2066"},
    {"a_long_text_is_cut", std::string(1000, 'a'), 10, "aaaaaaa..."},
    {"a_cut_falls_between_characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 7, "\xC3\xA9\xC3\xA9..."},
    {"a_cut_falls_between_escapes", "\x1b\x1b\x1b\x1b", 7, "\\e\\e..."},
    {"a_text_that_just_fits_is_not_cut", "abcdefgh", 8, "abcdefgh"},
};

void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsWhatTheTerminalWouldTakeAsControl) {
  const PrintableCase& c = GetParam();
  const std::string shown = printable(c.text, c.max_bytes);
  EXPECT_EQ(shown, c.shown);
  EXPECT_LE(shown.size(), c.max_bytes);
  // A backslash is itself left as it is, so a text that passes through here twice does not gather
  // more of them. The limit holds for the second pass as well.
  EXPECT_EQ(printable(shown, c.max_bytes), shown) << "printable again, unchanged";
}

INSTANTIATE_TEST_SUITE_P(Texts, Printable, testing::ValuesIn(PrintableCases),
                         [](const testing::TestParamInfo<PrintableCase>& info) { return std::string(info.param.name); });

TEST(Warnings, TheHostRemembersABoundedNumberAndTellsEachOnceAmongThem) {
  // remember() answers true for a message it does not hold and keeps it. With room for three, d
  // pushes out a, although a was met again after b: a repeat does not renew a message's place.
  // When a comes back it counts as new and pushes out b, so d is still known.
  RecentMessages recent(3);
  EXPECT_TRUE(recent.remember("a"));
  EXPECT_TRUE(recent.remember("b"));
  EXPECT_FALSE(recent.remember("a"));
  EXPECT_TRUE(recent.remember("c"));
  EXPECT_TRUE(recent.remember("d"));  // forgets a
  EXPECT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent.forgotten(), 1u);
  EXPECT_TRUE(recent.remember("a"));
  EXPECT_FALSE(recent.remember("d"));

  Host host(std::make_unique<NoSystems>());
  std::vector<std::string> told;
  host.on_warning = [&](const std::string& w) { told.push_back(w); };
  // 3000 calls with 500 different texts, each coming round six times. This counts on the host
  // remembering at least 500 warnings.
  for (int i = 0; i < 3000; ++i) host.warn("warning " + std::to_string(i % 500));
  EXPECT_EQ(told.size(), 500u) << "each once while remembered";
  // Ever new warnings are each told, and the oldest forgotten.
  for (size_t i = 0; i < 2 * Host::WarningsRemembered; ++i) host.warn("new warning " + std::to_string(i));
  EXPECT_EQ(told.size(), 500u + 2 * Host::WarningsRemembered);
  host.warn("warning 0");
  EXPECT_EQ(told.size(), 501u + 2 * Host::WarningsRemembered) << "forgotten, so told again";
  // Three lines are expected from four calls, as the second "same" is dropped. The other two show
  // that control characters are escaped on the way out and that a long text is cut to exactly
  // ToldBytes, its dots included.
  told.clear();
  host.warn("same");
  host.warn("same");
  host.tell("\x1b[31mred\r");
  host.warn(std::string(100000, 'x'));
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[1], "\\e[31mred\\r");
  EXPECT_EQ(told[2].size(), Host::ToldBytes);
}

// ---- Gauges whose workers hand back something bad, in a running panel.

using Forged = test::ForgedOutput;
// A reference keeps the array type of the shared table, which ValuesIn needs to know its length.
constexpr const auto& ForgedFaults = test::ForgedOutputs;

std::string module_of(const std::string& fault) { return test::test_module("bad_output_" + fault); }

// Runs a panel with the bad gauge beside a reference panel without it for
// eight frames, the pitot heat switch flipped on both halfway; the other
// gauges must show and draw the same on both throughout. `design` makes the
// panel with the bad gauge (its place at `bad_index`) or, given "", the
// reference panel.
struct PanelBesideReference {
  // Each panel has a host and an aircraft of its own, so the bad gauge cannot reach the reference
  // through shared state. The hosts are declared before the views that use them, and members are
  // destroyed in reverse order, so the views go first.
  Host host{make_simulated_aircraft()}, reference_host{make_simulated_aircraft()};
  std::vector<std::string> warnings;
  std::unique_ptr<PanelView> view, reference;
  size_t bad_index;

  explicit PanelBesideReference(const std::string& module, PanelDesign (*design)(const std::string&) = test::panel_beside_shipped,
                                size_t bad_index = 0)
      : bad_index(bad_index) {
    // Set before the panel is built, so that a warning given while its gauges load is caught too.
    // The reference host has no such handler: the warnings counted are those of the panel with the
    // bad gauge.
    host.on_warning = [&](const std::string& w) { warnings.push_back(w); };
    view = std::make_unique<PanelView>(host, design(module), test::module_dir(), 1.0, true);
    reference = std::make_unique<PanelView>(reference_host, design(""), test::module_dir(), 1.0, true);
  }
  // The reference's place of the view's gauge `i` (which is not the bad one).
  size_t in_reference(size_t i) const { return i - (i > bad_index ? 1 : 0); }
  // Needs at least six steps, as the switch is pressed in step 5, counted from 0, and the last
  // check looks for its effect. The ASSERTs in here leave this function and not the test that
  // called it, so a caller goes on after a failed one.
  void fly(int steps) {
    ASSERT_EQ(view->gauges().size(), 4u);
    ASSERT_EQ(reference->gauges().size(), 3u);
    double switch_x = 0, switch_y = 0;
    // A point 20 pixels into the switch's place, turned into device pixels. It is worked out from
    // the view and used on the reference too, so a design has to put the switch in the same place
    // in both.
    for (const auto& p : view->gauges())
      if (p->placement.module == "pitot_heat") switch_x = (p->x + 20) * view->scale(), switch_y = (p->y + 20) * view->scale();
    for (int step = 0; step < steps; ++step) {
      // Both aircraft move by the same step before either panel updates, so a difference between
      // the gauges can only come from the bad one beside them.
      for (Host* h : {&host, &reference_host}) h->advance(1.0 / 18);
      if (step == 5)
        for (PanelView* v : {view.get(), reference.get()}) {
          v->press(switch_x, switch_y);
          v->release();
        }
      view->update();
      reference->update();
      view->draw();
      reference->draw();
      for (size_t i = 0; i < 4; ++i) {
        if (i == bad_index) continue;
        const PanelView::Placed& p = *view->gauges()[i];
        // The reference lacks the bad gauge, so the places after it move down by one. With
        // bad_index 1, place 0 stays 0 and place 2 is compared with the reference's place 1.
        const PanelView::Placed& r = *reference->gauges()[in_reference(i)];
        ASSERT_EQ(p.gauge->display(), r.gauge->display()) << "step " << step;
        ASSERT_EQ(test::pixels_in(view->frame(), view->device_rect(p)), test::pixels_in(reference->frame(), reference->device_rect(r)))
            << "step " << step << ", gauge " << p.placement.module;
      }
    }
    // Without this, the comparison would also hold if the press had reached neither switch.
    EXPECT_EQ(host.state().variables.number(frame::token::PitotHeatSwitch), 1.0) << "the switch beside it was flipped";
  }
  const GaugeRunner& bad() const { return *view->gauges()[bad_index]->gauge; }
};

class ForgedResponse : public testing::TestWithParam<Forged> {};

TEST_P(ForgedResponse, StopsOnlyItsOwnGaugeInAHeadlessPanelSayingWhatWasWrong) {
  // Uses the default design, which has the bad gauge first, at index 0.
  PanelBesideReference panel(module_of(GetParam().fault));
  panel.fly(8);
  ASSERT_TRUE(panel.bad().failed());
  EXPECT_EQ(panel.bad().failure(), std::string("update ") + GetParam().problem);
  // The fault comes before the eight frames are over, so the later frames must not tell it again.
  ASSERT_EQ(panel.warnings.size(), 1u) << "one line";
  EXPECT_EQ(panel.warnings[0],
            std::string("bad_output_") + GetParam().fault + ": update " + GetParam().problem + "; the gauge is stopped");
  // The cast to a reference throws if the gauge does not run in a worker, so the test cannot pass
  // on a gauge that was never contained.
  EXPECT_EQ(dynamic_cast<const ContainedGauge&>(panel.bad()).worker_pid(), -1) << "its worker is gone";
  EXPECT_FALSE(panel.bad().takes_clicks());
  EXPECT_EQ(panel.view->help_id_at(20, 20), FailedGaugeHelpId);
}

TEST_P(ForgedResponse, IsReportedByTheProbeWithWhatTheGaugeShowedUntilThen) {
  // No actions are given here, because the test runs them one at a time to look at the session in
  // between.
  ProbeOptions o{.module = module_of(GetParam().fault), .actions = {}, .contained = true};
  ProbeSession session(o);
  std::vector<std::string> warnings;
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  // These modules behave for three updates and hand back the bad output on the fourth. That leaves
  // a good display to compare with.
  session.run("update:3");
  ASSERT_FALSE(session.gauge().failed());
  // json() gives a value that is kept here, so the next update cannot change it.
  const nlohmann::json before = session.json()["elements"];
  session.run("update");
  const nlohmann::json report = session.json();
  ASSERT_TRUE(report.contains("failure")) << report.dump();
  EXPECT_EQ(report["failure"], std::string("update ") + GetParam().problem);
  EXPECT_EQ(report["elements"], before) << "the display as last shown";
  EXPECT_EQ(warnings.size(), 1u);
  session.run("update");  // a stopped gauge takes no more routines, and nothing breaks
}

INSTANTIATE_TEST_SUITE_P(Faults, ForgedResponse, testing::ValuesIn(ForgedFaults),
                         [](const testing::TestParamInfo<Forged>& info) { return std::string(info.param.fault); });

TEST(ForgedResponse, StopsARenderWithOneLineAndNoPicture) {
  const std::string out = test::temp_dir() + "/x.png";
  // Six updates reach past the fourth, where the fault comes. The exit status is 1, not the 2 that
  // bad arguments and files end with, and the whole of stderr is compared so that no second line
  // can slip in.
  auto r = test::run_panel({"render", module_of("nan_angle"), "--do", "update:6", "--out", out});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "bad_output_nan_angle: update handed back a bad display (element 2: needle angle is NaN); the gauge is stopped\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// ---- A gauge whose drawing puts Cairo into its error state.

// The gauge under test stands between shipped gauges in panel order, drawn
// at four times its size: the pitot heat switch before it, the airspeed
// and the speed brake lamp after it. `module` empty: the reference panel.
PanelDesign panel_around(const std::string& module) {
  // Both panels have the same size, with or without the gauge under test, so their frames can be
  // compared pixel by pixel. The gauge under test comes second, and tests have to pass 1 as its
  // index.
  PanelDesign d;
  d.width = 520;
  d.height = 240;
  d.gauges.push_back({.module = "pitot_heat", .x = 0, .y = 0});
  if (!module.empty()) d.gauges.push_back({.module = module, .x = 100, .y = 0, .width = 160, .height = 160});
  d.gauges.push_back({.module = "airspeed_mach", .x = 280, .y = 0});
  d.gauges.push_back({.module = "speedbrake_light", .x = 0, .y = 190});
  return d;
}

// Edges that merely touch do not count. A place from 0 to 100 and one that starts at 100 give 100
// < 100, which is false.
bool overlap(const PanelView::Rect& a, const PanelView::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Each gauge draws with a Cairo context of its own, so the error state one
// gauge's drawing ends in reaches no other: that gauge is stopped with one
// line saying why, its place marked, and every pixel outside its place is
// what a panel without it shows.
TEST(DrawingError, StopsOnlyTheGaugeWhoseDrawingErrsAndTheGaugesDrawnAfterItAreAsWithoutIt) {
  PanelBesideReference panel(test::test_module("draw_fault"), panel_around, 1);
  PanelView& view = *panel.view;
  ASSERT_EQ(view.gauges().size(), 4u);
  // The place in device pixels, used further down for the help id, the comparison and the mark.
  const PanelView::Rect place = view.device_rect(*view.gauges()[1]);
  // The places must be apart, or the marked place would cover part of a neighbour and the
  // comparison of pixels would blame the drawing for it.
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      ASSERT_FALSE(overlap(view.device_rect(*view.gauges()[i]), view.device_rect(*view.gauges()[j])))
          << view.gauges()[i]->placement.module << " and " << view.gauges()[j]->placement.module;
  // Before its lamp shows, it draws as any gauge.
  for (PanelView* v : {panel.view.get(), panel.reference.get()}) {
    // Done to both panels, so that they stay in step for the flight that follows.
    v->update();
    v->draw();
  }
  ASSERT_FALSE(panel.bad().failed()) << panel.bad().failure();
  // A copy of the display from before the lamp shows. It is drawn alone at the end, as the state
  // that does not upset Cairo.
  const std::vector<ElementDisplay> before = panel.bad().display();

  panel.fly(8);
  ASSERT_TRUE(panel.bad().failed());
  EXPECT_EQ(panel.bad().failure(), test::DrawFaultCause);
  ASSERT_EQ(panel.warnings.size(), 1u) << "one line";
  // No "update" stands before the cause here, unlike with a bad response: the gauge's update went
  // well and the host's own drawing failed.
  EXPECT_EQ(panel.warnings[0], std::string("draw_fault: ") + test::DrawFaultCause + "; the gauge is stopped");
  EXPECT_EQ(dynamic_cast<const ContainedGauge&>(panel.bad()).worker_pid(), -1) << "its worker is gone";
  EXPECT_EQ(view.help_id_at(place.x + 20, place.y + 20), FailedGaugeHelpId);

  // Drawn afresh as a whole, the frame is the reference's but in its place,
  // which is marked.
  view.draw(true);
  panel.reference->draw(true);
  cairo_surface_t* shown = view.frame();
  cairo_surface_t* expected = panel.reference->frame();
  const PanelView::Rect whole{0, 0, view.frame_width(), view.frame_height()};
  // The width is also the row length used to index both pictures, so it has to agree before any
  // pixel is compared.
  ASSERT_EQ(panel.reference->frame_width(), whole.w);
  const std::vector<uint32_t> a = test::pixels_in(shown, whole), b = test::pixels_in(expected, whole);
  long differing = 0;
  for (int y = 0; y < whole.h; ++y)
    for (int x = 0; x < whole.w; ++x) {
      const bool inside = x >= place.x && y >= place.y && x < place.x + place.w && y < place.y + place.h;
      if (!inside && a[size_t(y) * whole.w + x] != b[size_t(y) * whole.w + x]) ++differing;
    }
  EXPECT_EQ(differing, 0) << "pixels outside its place differ from the panel without it";
  // A fifth of the way in from the top left corner. The place is 160 pixels wide and high, so this
  // is the pixel 32 across and 32 down, on the diagonal where the mark runs.
  const uint32_t cross = a[size_t(place.y + place.h / 5) * whole.w + size_t(place.x + place.w / 5)];
  // A pixel is 0xAARRGGBB. Strong red with little green tells the mark from what the gauge would
  // have drawn there, without fixing its exact shade.
  EXPECT_GT((cross >> 16) & 0xFF, 0xB0u) << std::hex << cross;
  EXPECT_LT((cross >> 8) & 0xFF, 0x60u) << std::hex << cross;

  // The way there: the lamp the gauge came to show, drawn at four device
  // pixels a pixel on its own, leaves Cairo in its error state (and before
  // it showed, did not).
  GaugeRenderer alone(panel.bad().module(), 4.0);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  picture(alone, before, status);
  EXPECT_EQ(status, CAIRO_STATUS_SUCCESS) << cairo_status_to_string(status);
  std::vector<ElementDisplay> lit = before;
  // Asserted before element 1 is changed, since the lamp is expected to be the second of two.
  ASSERT_EQ(lit.size(), 2u);
  // State 0 is what shows the lamp. The rest of the display is as before, so the error can be put
  // down to this change.
  lit[1].state = 0;
  picture(alone, lit, status);
  EXPECT_EQ(status, CAIRO_STATUS_INVALID_SIZE) << "the lamp no longer puts Cairo into its error state, so this test no longer "
                                                  "reaches what it is about: give draw_fault another way there";
}

// ---- Gauges that flood the services: contained, not stopped.

TEST(KeyEventFlood, TheHostPerformsAtMost64PerCallAndCountsTheRestTellingItOnce) {
  PanelBesideReference panel(module_of("key_flood"));
  panel.fly(8);
  EXPECT_FALSE(panel.bad().failed()) << panel.bad().failure();
  // One line although at least seven updates flood: the warning has the same text each time and is
  // told once.
  ASSERT_EQ(panel.warnings.size(), 1u);
  EXPECT_EQ(panel.warnings[0], "bad_output_key_flood: update sent 100000 key events; the host performs at most 64 per "
                               "call and drops the rest (counted)");
  // Every update after the first floods; the press on the switch sends one more.
  const size_t flooding = size_t(std::count_if(panel.host.key_events().begin(), panel.host.key_events().end(),
                                               [](const KeyEvent& k) { return k.id == 0x1FFFF; }));
  // The host stops at 64 events a call, so the events that got through come in whole groups of 64.
  // Seven flooding updates make at least 448.
  EXPECT_EQ(flooding % contain::KeyEventsPerformedPerCall, 0u);
  EXPECT_GE(flooding, 7 * contain::KeyEventsPerformedPerCall);
  // The number of groups gives the number of flooding calls. Each drops 100000 - 64 = 99936
  // events, so seven calls would drop 699552.
  EXPECT_EQ(panel.host.key_events_dropped(), (flooding / contain::KeyEventsPerformedPerCall) * (100000 - 64));
}

TEST(KeyEventFlood, TheProbeShowsThePerformedAndCountsTheDropped) {
  ProbeOptions o{.module = module_of("key_flood"), .actions = {"update:3"}, .contained = true};
  ProbeSession session(o);
  std::vector<std::string> warnings;
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  session.run_all();
  const nlohmann::json report = session.json();
  EXPECT_FALSE(report.contains("failure"));
  // The first update does not flood.
  EXPECT_EQ(report["key_events"].size(), 2 * contain::KeyEventsPerformedPerCall);
  // Two of the three updates flood, so 128 events are performed and 2 x 99936 = 199872 are counted
  // as dropped.
  EXPECT_EQ(report["key_events_dropped"], 2 * (100000 - 64));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(Warnings, AWorkersWarningReachesTheTerminalEscaped) {
  // A module file whose name carries escapes and a carriage return; the
  // worker's warning names it.
  const std::string dir = test::temp_dir(), odd = dir + "/odd\x1b[2J\rname\x07.so";
  // A copy under the odd name, so the test module itself keeps its own. The name is how control
  // characters get into a warning without the module having to write them.
  std::filesystem::copy_file(module_of("odd_lookup"), odd);
  ProbeOptions o{.module = odd, .actions = {}, .contained = true};
  ProbeSession session(o);
  std::vector<std::string> warnings;
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  session.run("update:4");
  EXPECT_FALSE(session.gauge().failed()) << session.gauge().failure();
  ASSERT_EQ(warnings.size(), 1u) << "told once";
  // The escape character shows as \e, the carriage return as \r and the bell as \x07, while the
  // rest of the name stays readable.
  EXPECT_NE(warnings[0].find("odd\\e[2J\\rname\\x07.so: looked up a variable record outside its own data"), std::string::npos)
      << warnings[0];
  // The cast matters where char is signed: a byte above 0x7F would be negative and fail the
  // comparison, though it is no control character. A line break fails here too, so the warning is
  // sure to take one line.
  for (char c : warnings[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << warnings[0];
}

}  // namespace
}  // namespace panel
