// The engine start buttons through their module file: the lights from the
// starter variables, the key events a held button repeats (and nothing
// between the buttons), tooltips and cursors, the failure that darkens the
// lights, the simulated starters answering, and the 8-bit bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "frame/module.h"
#include "host/input/mouse.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::event_ids;
using panel::test::set_action;
using panel::test::state_of;
namespace token = frame::token;
namespace key_event = frame::key_event;

// Element numbers count from 1 in tree order, as the report gives them. The elements() and
// display() arrays start at 0, hence the "- 1" wherever they are indexed.
constexpr int ButtonsEl = 1, LeftEl = 2, RightEl = 3;

// With systems false the starter variables hold what the actions set; with true the simulated
// aircraft drives them.
json probe(const std::vector<std::string>& actions, bool systems = false) {
  return panel::run_probe({.module = "engine_start", .systems = systems, .actions = actions});
}

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("engine_start"); }

TEST(EngineStart, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Engines");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 173);
  EXPECT_EQ(r.at("size"), json({89, 33}));

  // One row for each element, in the order of the element numbers. A parent of 0 means the element
  // hangs directly from the root, and a token of 0 marks the static image, which has no variable.
  struct Row {
    int parent;
    const char* kind;
    int32_t resource;
    frame::Point position;
    uint32_t image_flags;
    uint32_t token;
  };
  static constexpr Row Tree[] = {
      {0, "static", 0x110, {0, 0}, 0x4011, 0},
      {1, "icon", 0x100, {14, 11}, 0x7, token::StarterLeft},
      {1, "icon", 0x100, {60, 12}, 0x7, token::StarterRight},
  };
  // The report gives the values as the probe saw them; the opened module gives the element
  // structures themselves, needed for the failure lists and the icon fields.
  const auto module = open_module();
  // Stops here on a wrong count, because the loop below indexes the elements by the table's rows.
  ASSERT_EQ(r.at("elements").size(), std::size(Tree));
  panel::test::expect_element_tree(r, *module, Tree);
  for (size_t i = 0; i < std::size(Tree); ++i) {
    SCOPED_TRACE(i + 1);
    const Row& row = Tree[i];
    const frame::ElementHeader* e = module->elements()[i].element;
    // The static image must leave the loop before the cast below, since it is no IconElement. Its
    // missing failure list is what keeps the buttons drawn without power.
    if (row.token == 0) {
      EXPECT_EQ(e->failure_list, nullptr);
      continue;
    }
    auto* icon = reinterpret_cast<const frame::IconElement*>(e);
    EXPECT_EQ(icon->variable.token, row.token);
    EXPECT_EQ(icon->switch_mode, 0u);
    EXPECT_EQ(icon->state_count, 1u);
    ASSERT_NE(e->failure_list, nullptr);
    EXPECT_EQ(e->failure_list[0].key, frame::failure_key::PowerLost);
    EXPECT_EQ(e->failure_list[0].action, frame::FailureAction::NoDraw);
    // A key of 0 ends the list, so PowerLost is the one failure that acts on a light.
    EXPECT_EQ(e->failure_list[1].key, 0u);
  }
  // Compares the addresses, not the contents: both lights point to the same list, so a change to
  // it affects both.
  EXPECT_EQ(module->elements()[LeftEl - 1].element->failure_list, module->elements()[RightEl - 1].element->failure_list);
}

// The variables as set, before the callback takes 1 away, and the state each light should then
// show.
struct LightCase {
  const char* name;
  double left, right;
  int left_state, right_state;  // -1: dark
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class Lights : public testing::TestWithParam<LightCase> {};

// A one-state icon showing the starter variable minus 1: lit only at 1.
TEST_P(Lights, ShowTheStarterVariableMinusOne) {
  // One session is kept for the whole case, so that both its report and the gauge's raw display
  // values can be read after the same update.
  const LightCase& c = GetParam();
  panel::ProbeSession s({.module = "engine_start"});
  // Both variables are set before the update, so one update evaluates both callbacks with the new
  // values.
  for (const std::string& a : {set_action(token::StarterLeft, c.left), set_action(token::StarterRight, c.right)}) s.run(a);
  s.run("update");
  const json r = s.json();
  EXPECT_EQ(state_of(r, LeftEl), c.left_state);
  EXPECT_EQ(state_of(r, RightEl), c.right_state);
  // The value the callback returned, as the host holds it.
  EXPECT_DOUBLE_EQ(s.gauge().display()[LeftEl - 1].value, c.left - 1);
  EXPECT_DOUBLE_EQ(s.gauge().display()[RightEl - 1].value, c.right - 1);
  // A dark light still counts as drawn here: no state matches, but nothing suppresses the element.
  // A failure, by contrast, makes "drawn" false, which PowerLossDarkensTheLightsOnly checks.
  for (int el : {ButtonsEl, LeftEl, RightEl}) EXPECT_TRUE(element(r, el).at("drawn").get<bool>());
}

// The odd values catch a host that converts the callback's result carelessly. 1.5 gives 0.5, which
// truncation would turn into state 0; 4294967297 gives 2^32, whose low 32 bits are 0, so a wrapped
// conversion would light the lamp too.
INSTANTIATE_TEST_SUITE_P(Table, Lights,
                         testing::Values(LightCase{"both_off", 0, 0, -1, -1}, LightCase{"left_running", 1, 0, 0, -1},
                                         LightCase{"right_running", 0, 1, -1, 0}, LightCase{"both_running", 1, 1, 0, 0},
                                         LightCase{"left_at_2", 2, 0, -1, -1}, LightCase{"right_at_2", 0, 2, -1, -1},
                                         LightCase{"left_at_a_half", 0.5, 0, -1, -1},
                                         // 0.5 and 2^32 equal no state; a hair off 1 is not 1.
                                         LightCase{"left_at_one_and_a_half", 1.5, 0, -1, -1},
                                         LightCase{"right_a_hair_above_one", 0, 1.0000000000000002, -1, -1},
                                         LightCase{"left_at_two_pow_32_and_one", 4294967297.0, 1, -1, 0},
                                         LightCase{"right_negative", 0, -1, -1, -1}),
                         [](const testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// What a press at a point sends: the button under it, or nothing.
struct PressCase {
  const char* name;
  double x, y;
  uint32_t sends;  // 0: nothing
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class Presses : public testing::TestWithParam<PressCase> {};

TEST_P(Presses, SendTheButtonsKeyEventOrNothing) {
  const PressCase& c = GetParam();
  // to_string writes six decimals, so 31.9 is sent as 31.900000 and the points just inside an edge
  // stay inside it.
  const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
  const json r = probe({"update", "click:" + at});
  // The whole list is compared, so a click that sent its event twice, or the other button's as
  // well, would fail.
  const std::vector<uint32_t> expected = c.sends == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.sends};
  EXPECT_EQ(event_ids(r), expected);
}

// The areas include their left and top edges but not their right and bottom ones. The left button
// spans 14 to 32 across and 11 to 26 down, so 31.9 presses it and 32 misses; the right one spans
// 60 to 78 and 12 to 27.
INSTANTIATE_TEST_SUITE_P(
    Points, Presses,
    testing::Values(PressCase{"left_centre", 23, 18, key_event::EngineStartLeft},
                    PressCase{"left_top_left_corner", 14, 11, key_event::EngineStartLeft},
                    PressCase{"left_bottom_right_corner", 31.9, 25.9, key_event::EngineStartLeft},
                    PressCase{"right_centre", 69, 19, key_event::EngineStartRight},
                    PressCase{"right_top_left_corner", 60, 12, key_event::EngineStartRight},
                    PressCase{"right_bottom_right_corner", 77.9, 26.9, key_event::EngineStartRight},
                    PressCase{"between_the_buttons", 45, 18, 0}, PressCase{"just_right_of_left", 32, 18, 0},
                    PressCase{"just_left_of_right", 59.9, 19, 0}, PressCase{"left_of_left", 13.9, 18, 0},
                    PressCase{"above_left", 23, 10.9, 0}, PressCase{"below_left", 23, 26, 0},
                    PressCase{"right_of_right", 78, 19, 0}, PressCase{"below_right", 69, 27, 0},
                    PressCase{"gauge_corner", 0, 0, 0}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Held down, a button repeats its own key event after the host's delay at
// its steady rate, and never the other button's.
TEST(EngineStart, AHeldButtonRepeatsItsKeyEvent) {
  // The durations are compared with the host's own constants, so the expected count follows if the
  // delay or the interval changes.
  for (double held_s : {0.3, 1.0, 2.5}) {
    SCOPED_TRACE(held_s);
    // One event for the press, one more when the delay has passed, then one for each full interval
    // after it. A hold of the delay plus two intervals gives 1 + 1 + 2 = 4. The 1e-9 keeps a
    // quotient that rounds to just under a whole number from losing a repeat.
    const int expected = 1 + (held_s < panel::RepeatDelay_s
                                  ? 0
                                  : 1 + int(std::floor((held_s - panel::RepeatDelay_s) / panel::RepeatInterval_s + 1e-9)));
    // Comparing with a list of identical ids checks the number of events and their identity
    // together.
    const json left = probe({"update", "hold:23,18," + std::to_string(held_s)});
    EXPECT_EQ(event_ids(left), std::vector<uint32_t>(size_t(expected), key_event::EngineStartLeft));
    const json right = probe({"update", "hold:69,19," + std::to_string(held_s)});
    EXPECT_EQ(event_ids(right), std::vector<uint32_t>(size_t(expected), key_event::EngineStartRight));
  }
  // Two seconds in the gap, so that a repeat starting late would be caught as well as an event on
  // the press.
  EXPECT_TRUE(probe({"update", "hold:45,18,2"}).at("key_events").empty()) << "held between the buttons";
}

TEST(EngineStart, TooltipsAndCursors) {
  panel::ProbeSession s({.module = "engine_start"});
  s.run("update");
  // The last two points lie outside both buttons, one in the gap and one near the lower left
  // corner; there the outer area answers with the gauge's own tooltip and no hand cursor.
  struct Case {
    double x, y;
    uint32_t help_id;
    frame::Cursor cursor;
  } cases[] = {
      {23, 18, frame::help_id::StartLeftEngine, frame::Cursor::Hand},
      {69, 19, frame::help_id::StartRightEngine, frame::Cursor::Hand},
      {45, 18, frame::help_id::EngineStart, frame::Cursor::None},
      {2, 30, frame::help_id::EngineStart, frame::Cursor::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.gauge().help_id_at(c.x, c.y), c.help_id) << c.x << "," << c.y;
    EXPECT_EQ(s.gauge().cursor_at(c.x, c.y), c.cursor) << c.x << "," << c.y;
  }
}

// Key 20 darkens both lights; the buttons still take presses.
TEST(EngineStart, PowerLossDarkensTheLightsOnly) {
  // The other two keys are not in the lights' failure list and must leave them alone.
  struct Case {
    uint32_t key;
    bool dark;
  } cases[] = {{frame::failure_key::PowerLost, true},
               {frame::failure_key::AnnunciatorPower, false},
               {frame::failure_key::FuelQuantitySensing, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Both starters are set to 1 first, so the lights would show if the failure did not stop them.
    // The failure comes before the update that has to act on it, and the click comes last, to show
    // that the mouse areas ignore it.
    const json r = probe({set_action(token::StarterLeft, 1), set_action(token::StarterRight, 1),
                          "fail:" + std::to_string(c.key), "update", "click:23,18"});
    EXPECT_TRUE(element(r, ButtonsEl).at("drawn").get<bool>());
    // This reads "drawn" rather than the state, since NoDraw suppresses the element whatever its
    // variable says.
    EXPECT_EQ(element(r, LeftEl).at("drawn").get<bool>(), !c.dark);
    EXPECT_EQ(element(r, RightEl).at("drawn").get<bool>(), !c.dark);
    EXPECT_EQ(event_ids(r), std::vector<uint32_t>{key_event::EngineStartLeft});
  }
}

// On the simulated aircraft the held button runs its starter, and the light
// follows the starter on later updates; let go, the starter stops.
TEST(EngineStart, TheSimulatedStarterLightsTheButtonItIsHeldBy) {
  // Nothing sets the starter variables here: the key events from the held button must reach the
  // simulated starter, and its variable must come back to the light.
  panel::ProbeSession s({.module = "engine_start", .systems = true});
  s.run("update");
  // Checked before any press, so that the later state 0 can be put down to the hold.
  EXPECT_EQ(state_of(s.json(), LeftEl), -1);
  s.run("hold:23,18,2");
  // The separate update lets the light read the variable as the hold left it.
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeftEl), 0) << "lit while the starter runs";
  EXPECT_EQ(state_of(s.json(), RightEl), -1);
  // The starter needs time to stop after the release, hence several updates before the light must
  // be dark.
  s.run("update:36");
  EXPECT_EQ(state_of(s.json(), LeftEl), -1) << "dark once the button is let go";
}

// The demonstration flight starts the engines with their held buttons: each
// light comes on while its own engine is started, and only then.
TEST(EngineStart, LightsInTurnThroughTheDemonstrationFlight) {
  // Times in seconds, built up from samples: each call of the lambda adds 1/18 s to a sum when its
  // condition holds.
  double left_lit_s = 0, right_lit_s = 0, lit_out_of_turn_s = 0, drawn_while_dark_s = 0;
  panel::test::fly_demo_flight("engine_start", 60, [&](double t, const std::vector<panel::ElementDisplay>& d) {
    // Both tests are needed: without power the light is not drawn, and with the starter at rest it
    // is drawn but shows no state.
    const bool left = d[LeftEl - 1].drawn && d[LeftEl - 1].state == 0;
    const bool right = d[RightEl - 1].drawn && d[RightEl - 1].state == 0;
    // In this early stretch the lights must not be drawn at all, which is stricter than being
    // dark.
    if (t > 1 && t < 5 && (d[LeftEl - 1].drawn || d[RightEl - 1].drawn)) drawn_while_dark_s += 1.0 / 18;
    // Each window takes one engine's start; the other light counts as out of turn there. The gaps
    // from 30 to 34 s and from 45 to 48 s are not judged, which leaves room for one start to end
    // and the next to begin.
    if (t > 19 && t < 30) {
      left_lit_s += left / 18.0;
      lit_out_of_turn_s += right / 18.0;
    } else if (t > 34 && t < 45) {
      right_lit_s += right / 18.0;
      lit_out_of_turn_s += left / 18.0;
    } else if (t > 48) {
      lit_out_of_turn_s += (left || right) / 18.0;
    }
  });
  // More than 2 s means over 36 samples or so, enough to rule out a brief flicker.
  EXPECT_GT(left_lit_s, 2);
  EXPECT_GT(right_lit_s, 2);
  // An exact comparison works because a sum that had nothing but zeros added is still exactly 0.
  EXPECT_EQ(lit_out_of_turn_s, 0);
  EXPECT_EQ(drawn_while_dark_s, 0) << "no power, no lights";
}

TEST(EngineStart, StaysDefinedUnderHostileValues) {
  // The helper's result is compared with the two starter tokens in order, so a further variable in
  // this gauge would have to be added here.
  EXPECT_EQ(panel::test::expect_defined_under_hostile_values("engine_start", {frame::failure_key::PowerLost}),
            (std::vector<uint32_t>{token::StarterLeft, token::StarterRight}));
}

// ---- Bitmaps, as the host reads them from the file.

uint8_t red(uint32_t c) { return uint8_t(c >> 16); }
// Pixels are 0xRRGGBB; the cast to 8 bits drops the channels above the one shifted down.
uint8_t green(uint32_t c) { return uint8_t(c >> 8); }
uint8_t blue(uint32_t c) { return uint8_t(c); }
// A plain sum from 0 to 765. The bytes are promoted to int before the addition, so it cannot wrap.
int brightness(uint32_t c) { return red(c) + green(c) + blue(c); }

TEST(EngineStart, BitmapsAre8BitOfTheirSizes) {
  const auto module = open_module();
  // Columns: bitmap id, width, height, bits per pixel.
  static constexpr panel::test::BitmapSize Bitmaps[] = {{0x110, 89, 33, 8}, {0x100, 18, 15, 8}};
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
}

// Two round buttons on black: near-black faces inside bright pinkish-white
// rings, the left button's face with a faint red at its top.
TEST(EngineStart, ButtonsPicture) {
  const auto module = open_module();
  const panel::Bitmap& b = *module->bitmap(0x110);
  // The four corners, and a point in the gap: the left ring ends near x 35 and the right one
  // begins near 57, so 46 is clear of both.
  for (auto [x, y] : {std::pair{0, 0}, {88, 0}, {0, 32}, {88, 32}, {46, 18}}) EXPECT_EQ(b.at(x, y), 0u) << x << "," << y;
  // The pixels at the face centres: 14 + 9 = 23 and 11 + 7 = 18 for the left button, 60 + 9 = 69
  // and 12 + 7 = 19 for the right.
  for (auto [cx, cy] : {std::pair{23, 18}, {69, 19}}) {
    SCOPED_TRACE(cx);
    EXPECT_LT(brightness(b.at(cx, cy)), 0x60) << "near-black face";
    // The face must not be pure black, because 0 is the key colour and would leave a hole in the
    // button.
    EXPECT_NE(b.at(cx, cy), 0u);
    // This pixel's middle is 10.5 from the centre, between the inner shadow, which ends at 9.7,
    // and the ring's outer edge at 11.8. The pixel at cx + 10 is equally far out on the other
    // side, so the two compare fairly.
    const uint32_t ring = b.at(cx - 11, cy);
    EXPECT_GT(brightness(ring), 3 * 0xC0) << "bright ring, lit from the left";
    EXPECT_GT(red(ring), blue(ring)) << "pinkish";
    EXPECT_GT(brightness(ring), brightness(b.at(cx + 10, cy))) << "the left of the ring is the brighter";
  }
  // The same spot on both faces, 11 right and 1 down from the face's corner, close to the middle
  // of the glow.
  EXPECT_GT(red(b.at(25, 12)), red(b.at(71, 13)) + 8) << "the left face's faint red, the right face dark";
}

// The lit face: the near-black face with its red glow at the middle of the
// top edge, black only in the corners; redder there than the dark buttons.
TEST(EngineStart, LitFacePicture) {
  const auto module = open_module();
  const panel::Bitmap& lit = *module->bitmap(0x100);
  const panel::Bitmap& buttons = *module->bitmap(0x110);
  int black = 0;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x)
      if (lit.at(x, y) == 0) {
        ++black;
        // The offset of the pixel's middle from the face centre (9, 7.5). Pixel (0, 0) gives -8.5
        // and -7, a squared distance of 121.25, well beyond 64. The limit of 8 is under the
        // painted radius of 8.8 to allow for the stepped edge.
        const double dx = x + 0.5 - 9, dy = y + 0.5 - 7.5;
        EXPECT_GT(dx * dx + dy * dy, 8.0 * 8.0) << "black only outside the round face: " << x << "," << y;
      }
  // Some corner pixels must be key colour for the ring to show through, but fewer than 60 of the
  // 270, or the face itself would have holes.
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 60);
  // Next to the glow's centre, which the painter puts at (11, 0.5) in this bitmap.
  const uint32_t glow = lit.at(11, 1);
  EXPECT_GT(red(glow), 0x70);
  EXPECT_GT(red(glow), 2 * green(glow));
  // Adding a face's position to (11, 1) finds the pixel that the lit face covers on that button,
  // so this compares what is seen before and after lighting.
  for (auto [fx, fy] : {std::pair{14, 11}, {60, 12}})
    EXPECT_GT(red(glow), red(buttons.at(fx + 11, fy + 1)) + 0x30) << "lit stands out from dark at " << fx;
  // About 10 pixels from the glow's centre, beyond its radius of 5.5, so the plain face colour
  // must remain.
  EXPECT_LT(brightness(lit.at(9, 10)), 0x60) << "near-black below the glow";
}

}  // namespace
