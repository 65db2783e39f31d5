// The window's parts that need no display: its clock, where the panel
// stands in the window, tooltips' timing, the keys, scripted input, pausing,
// and the ways the frame reaches the screen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/help_ids.h"
#include "host/aircraft/tokens.h"
#include "host/compose/panel_session.h"
#include "host/window/edit_mode.h"
#include "host/window/fixed_step_clock.h"
#include "host/window/hover_timer.h"
#include "host/window/input_script.h"
#include "host/window/inspector.h"
#include "host/window/key_bindings.h"
#include "host/window/letterbox.h"
#include "host/window/presented_frame.h"
#include "host/window/presenter.h"
#include "host/window/window.h"
#include "host/window/window_step.h"
#include "tests/test_names.h"
#include "window_pictures.h"

namespace panel {
namespace {

// ---- The clock -------------------------------------------------------------

struct ClockCase {
  // A run of the clock: the stretches of real time fed to it and the number of steps it should
  // have given in total.
  const char* name;
  std::vector<double> adds;  // real seconds added, taking every due step after each
  uint64_t steps;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, TakesOneStepPerStepOfRealTimeAndLetsLongStallsGo) {
  const ClockCase& c = GetParam();
  // Steps of an eighteenth of a second, with at most 4 of them caught up after a stall.
  FixedStepClock clock(1.0 / 18, 4);
  for (double dt : c.adds) {
    clock.add(dt);
    // Takes every step that is due before more time is added, as the case's step count assumes. A
    // step left waiting would run into the limit of the next addition.
    while (clock.take()) {
    }
  }
  EXPECT_EQ(clock.steps(), c.steps);
  EXPECT_DOUBLE_EQ(clock.step_time_s(), double(c.steps) / 18);
}

// In RemaindersCarryOver 2.5 steps give 2, and the half left over makes a third with the next
// half. A stall of 10 s is worth 180 steps, of which 4 are taken and the rest dropped, so one more
// step of time gives 5 in all. Negative time must not become a debt, or the step after it would be
// missing. Over sixty additions of 1/60 s, rounding must not cost a step.
INSTANTIATE_TEST_SUITE_P(Steps, ClockTest,
                         testing::Values(ClockCase{"NothingBeforeTimePasses", {}, 0},
                                         ClockCase{"LessThanAStep", {0.05}, 0},
                                         ClockCase{"OneStepInTwoHalves", {1.0 / 36, 1.0 / 36}, 1},
                                         ClockCase{"RemaindersCarryOver", {2.5 / 18, 0.5 / 18}, 3},
                                         ClockCase{"ASecondIsEighteenSteps", std::vector<double>(60, 1.0 / 60), 18},
                                         ClockCase{"AStallCatchesUpFourStepsAtMost", {10.0}, 4},
                                         ClockCase{"AfterAStallTheClockRunsOn", {10.0, 1.0 / 18}, 5},
                                         ClockCase{"NegativeTimeIsIgnored", {-1.0, 1.0 / 18}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clock, DueStepsWaitUntilTaken) {
  FixedStepClock clock(0.1, 4);
  // 0.35 s holds three steps of 0.1 s and a remainder of 0.05 s.
  clock.add(0.35);
  EXPECT_TRUE(clock.take());
  EXPECT_TRUE(clock.take());
  // Adding no time must leave the third step waiting; the fourth take then finds only the
  // remainder.
  clock.add(0.0);
  EXPECT_TRUE(clock.take());
  EXPECT_FALSE(clock.take());
  EXPECT_EQ(clock.steps(), 3u);
}

// ---- Where the panel stands ---------------------------------------------------

struct FitCase {
  // A panel in its own units, a drawable area in pixels, and where the panel should stand in it:
  // the scale, the upper left corner and the size in pixels.
  const char* name;
  double panel_w, panel_h;
  int drawable_w, drawable_h;
  double scale;
  int x, y, w, h;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, KeepsTheProportionsAndCentresTheFrame) {
  const FitCase& c = GetParam();
  const Letterbox box = fit_panel(c.panel_w, c.panel_h, c.drawable_w, c.drawable_h);
  EXPECT_NEAR(box.scale, c.scale, 1e-12);
  EXPECT_EQ(box.x, c.x);
  EXPECT_EQ(box.y, c.y);
  EXPECT_EQ(box.width, c.w);
  EXPECT_EQ(box.height, c.h);
}

// The smaller of the two ratios decides. For 1600 x 900 in 1280 x 800 these are 0.8 and 0.89, so
// the frame is 1280 x 720 and (800 - 720) / 2 = 40 is left above it. With one spare column, half
// of it rounds down to 0 and the right side gets it. In a window of one pixel the height comes to
// 0.5, and the frame is still 1 x 1.
INSTANTIATE_TEST_SUITE_P(Windows, FitTest,
                         testing::Values(FitCase{"ExactFit", 800, 400, 800, 400, 1.0, 0, 0, 800, 400},
                                         FitCase{"BarsLeftAndRight", 800, 400, 1000, 400, 1.0, 100, 0, 800, 400},
                                         FitCase{"BarsAboveAndBelow", 800, 400, 800, 600, 1.0, 0, 100, 800, 400},
                                         FitCase{"ShrunkWithBars", 1600, 900, 1280, 800, 0.8, 0, 40, 1280, 720},
                                         FitCase{"DoubleDensity", 800, 400, 1600, 900, 2.0, 0, 50, 1600, 800},
                                         FitCase{"OddSpareSplitDown", 100, 100, 101, 100, 1.0, 0, 0, 100, 100},
                                         FitCase{"TinyWindow", 1000, 500, 1, 1, 0.001, 0, 0, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fit, FrameSizeIsRoundedAsThePanelViewRoundsIt) {
  // The panel's odd size makes both products fractional, and at 2000 pixels high the window's
  // width is what limits the scale. For a width of 333 the height is 678.9 * 333 / 1234.5 =
  // 183.13, so 183.
  for (int dw : {333, 640, 997, 1280, 2561}) {
    const Letterbox box = fit_panel(1234.5, 678.9, dw, 2000);
    // The same rounding as the panel view's, with at least one pixel. Off by one, the frame would
    // no longer match its place in the window pixel for pixel.
    EXPECT_EQ(box.width, std::max(1, int(std::lround(1234.5 * box.scale)))) << dw;
    EXPECT_EQ(box.height, std::max(1, int(std::lround(678.9 * box.scale)))) << dw;
    // Rounding up must not make the frame wider than the window.
    EXPECT_LE(box.width, dw);
  }
}

// A point of the panel, and the density by which the test turns a window of 1200 x 700 into
// drawable pixels.
struct PointCase {
  double pixels_per_unit;
  double px, py;
};

// "Density1Point5_At123Point25_7Point5": pixels per panel unit, then the point.
std::string name_of(const PointCase& c) {
  return "Density" + test::test_name(c.pixels_per_unit) + "_At" + test::test_name(c.px) + "_" + test::test_name(c.py);
}
void PrintTo(const PointCase& c, std::ostream* os) { *os << name_of(c); }

class PointTest : public testing::TestWithParam<PointCase> {};

TEST_P(PointTest, PanelPointsMapToTheWindowAndBackToTheFrame) {
  const PointCase& c = GetParam();
  // At density 1 the ratios are 1200 / 500 = 2.4 and 700 / 250 = 2.8, so the scale is 2.4 and bars
  // of 50 stand above and below. At 1.5 the area is 1800 x 1050 and the scale 3.6.
  const Letterbox box = fit_panel(500, 250, int(1200 * c.pixels_per_unit), int(700 * c.pixels_per_unit));
  double wx = 0, wy = 0, fx = 0, fy = 0;
  // The way out adds the bars and divides by the density, the way back undoes both. What remains
  // is the panel point times the scale, whatever the bars and the density are.
  box.panel_to_window(c.px, c.py, c.pixels_per_unit, wx, wy);
  box.window_to_frame(wx, wy, c.pixels_per_unit, fx, fy);
  EXPECT_NEAR(fx, c.px * box.scale, 1e-9);
  EXPECT_NEAR(fy, c.py * box.scale, 1e-9);
  // The left and top edges belong to the frame, the right and bottom edges do not: x = 0 is
  // inside, x = 500 is outside. The points at -3 and 500 also show that mapping works beyond the
  // frame without clamping.
  EXPECT_EQ(box.contains_frame_point(fx, fy), c.px >= 0 && c.py >= 0 && c.px < 500 && c.py < 250);
}

INSTANTIATE_TEST_SUITE_P(Densities, PointTest,
                         testing::Values(PointCase{1, 0, 0}, PointCase{1, 250, 125}, PointCase{2, 499, 249}, PointCase{2, 10, 240},
                                         PointCase{1.5, 123.25, 7.5}, PointCase{1, -3, 10}, PointCase{2, 500, 10}),
                         [](const auto& info) { return name_of(info.param); });

// ---- Tooltips' timing ------------------------------------------------------------

TEST(HoverTimer, ShowsOnlyAfterRestingOnOneAreaForTheDelay) {
  // The timer is handed the time with each call and keeps no clock of its own, so the tests need
  // no waiting.
  HoverTimer t(0.6);
  t.observe(frame::help_id::PitotHeat, 1.0);
  EXPECT_EQ(t.showing(1.0), 0u);
  // 0.59 s after the pointer came to the area is too early; at 1.6 the delay of 0.6 s is complete
  // and the tooltip shows.
  EXPECT_EQ(t.showing(1.59), 0u);
  EXPECT_EQ(t.showing(1.6), frame::help_id::PitotHeat);
  t.observe(frame::help_id::PitotHeat, 2.0);  // moving within the area keeps it
  EXPECT_EQ(t.showing(2.0), frame::help_id::PitotHeat);
}

TEST(HoverTimer, AnotherAreaStartsTheWaitAgain) {
  HoverTimer t(0.6);
  t.observe(frame::help_id::PitotHeat, 0.0);
  t.observe(frame::help_id::LandingLights, 0.5);
  // 0.7 s have passed since the first area, but 0.2 s since the second, and the second counts: its
  // tooltip is due at 0.5 + 0.6 = 1.1.
  EXPECT_EQ(t.showing(0.7), 0u);
  EXPECT_EQ(t.showing(1.1), frame::help_id::LandingLights);
}

TEST(HoverTimer, NoAreaShowsNothing) {
  HoverTimer t(0.6);
  t.observe(frame::help_id::PitotHeat, 0.0);
  // An id of 0 stands for no area, just as a result of 0 stands for no tooltip.
  t.observe(0, 0.7);
  EXPECT_EQ(t.showing(5.0), 0u);
}

TEST(HoverTimer, AClickHidesTheTooltipUntilThePointerLeavesTheArea) {
  HoverTimer t(0.6);
  t.observe(frame::help_id::PitotHeat, 0.0);
  ASSERT_EQ(t.showing(1.0), frame::help_id::PitotHeat);
  t.clicked();
  // Movement within the area after the click must not start the wait again, or the tooltip would
  // be back by 3.0.
  t.observe(frame::help_id::PitotHeat, 1.1);
  EXPECT_EQ(t.showing(3.0), 0u);
  // Leaving the area lifts the effect of the click. The pointer returns at 3.2, so the tooltip is
  // due from 3.8.
  t.observe(0, 3.1);
  t.observe(frame::help_id::PitotHeat, 3.2);
  EXPECT_EQ(t.showing(3.9), frame::help_id::PitotHeat);
}

// ---- Keys -----------------------------------------------------------------------

struct KeyCase {
  SDL_Keycode key;
  uint16_t modifiers;
  // Empty when the key, with these modifiers, is bound to nothing.
  std::optional<WindowAction> action;
};

// "LeftCtrl_Q": the modifiers held, then the key as SDL names it.
std::string name_of(const KeyCase& c) {
  struct Modifier {
    uint16_t bit;
    const char* name;
  };
  // The modifier bits that the cases use. One added to a case but not here would be left out of
  // the test's name, which could then equal another case's name.
  static constexpr Modifier Modifiers[] = {{KMOD_LSHIFT, "LeftShift"}, {KMOD_LCTRL, "LeftCtrl"}, {KMOD_RCTRL, "RightCtrl"},
                                           {KMOD_LALT, "LeftAlt"},     {KMOD_LGUI, "LeftGui"},   {KMOD_NUM, "NumLock"},
                                           {KMOD_CAPS, "CapsLock"}};
  std::string name;
  for (const Modifier& m : Modifiers)
    if (c.modifiers & m.bit) name += std::string(m.name) + "_";
  return name + test::test_name(SDL_GetKeyName(c.key));
}
void PrintTo(const KeyCase& c, std::ostream* os) { *os << name_of(c); }

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, EachKeyDoesItsOneThing) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(action_for_key(c.key, c.modifiers), c.action) << SDL_GetKeyName(c.key) << " with modifiers " << c.modifiers;
}

using enum WindowAction;
// The lock keys change nothing, so N works with Caps Lock on. Ctrl, Alt or Gui takes a plain key's
// action away, while Q acts only with Ctrl, on either side. The equals key with Shift counts as
// plus. The digits are positions and not scales: 3 gives four times the speed, and 4 gives eight.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(KeyCase{SDLK_n, 0, ToggleLighting}, KeyCase{SDLK_SPACE, 0, TogglePause}, KeyCase{SDLK_1, 0, TimeScale1},
                    KeyCase{SDLK_2, 0, TimeScale2}, KeyCase{SDLK_3, 0, TimeScale4}, KeyCase{SDLK_4, 0, TimeScale8},
                    KeyCase{SDLK_KP_3, 0, TimeScale4}, KeyCase{SDLK_5, 0, std::nullopt},
                    KeyCase{SDLK_EQUALS, KMOD_LSHIFT, TimeScaleUp}, KeyCase{SDLK_PLUS, 0, TimeScaleUp},
                    KeyCase{SDLK_KP_PLUS, 0, TimeScaleUp}, KeyCase{SDLK_MINUS, 0, TimeScaleDown},
                    KeyCase{SDLK_KP_MINUS, KMOD_NUM, TimeScaleDown}, KeyCase{SDLK_r, 0, Restart},
                    KeyCase{SDLK_F11, 0, ToggleFullscreen}, KeyCase{SDLK_f, 0, ToggleFullscreen}, KeyCase{SDLK_F12, 0, Screenshot},
                    KeyCase{SDLK_TAB, 0, ToggleInspector}, KeyCase{SDLK_i, 0, ToggleInspector}, KeyCase{SDLK_h, 0, ToggleHotspots},
                    KeyCase{SDLK_ESCAPE, 0, Escape}, KeyCase{SDLK_q, KMOD_LCTRL, Quit}, KeyCase{SDLK_q, KMOD_RCTRL, Quit},
                    KeyCase{SDLK_q, 0, std::nullopt}, KeyCase{SDLK_n, KMOD_LCTRL, std::nullopt},
                    KeyCase{SDLK_r, KMOD_LALT, std::nullopt}, KeyCase{SDLK_F4, KMOD_LALT, std::nullopt},
                    KeyCase{SDLK_h, KMOD_LGUI, std::nullopt}, KeyCase{SDLK_n, KMOD_CAPS, ToggleLighting}),
    [](const auto& info) { return name_of(info.param); });

// The help is a fixed text beside the table of bindings, so a binding added without a word in the
// help is caught here.
TEST(Keys, TheHelpTextNamesEveryBoundKey) {
  const std::string help = WindowKeyHelp;
  for (const KeyBinding& b : key_bindings()) EXPECT_NE(help.find(b.help_name), std::string::npos) << b.help_name;
}

TEST(Keys, TheHelpTextNamesEveryFieldAndButtonOfTheEditorThatScriptsUse) {
  const std::string help = WindowKeyHelp;
  // The space in front makes a name count only at the start of a word; a short one such as "x"
  // would otherwise be found inside some other word.
  for (const std::string& name : EditMode::field_names()) EXPECT_NE(help.find(" " + name), std::string::npos) << name;
  for (const std::string& name : EditMode::button_names()) EXPECT_NE(help.find(" " + name), std::string::npos) << name;
}

TEST(Keys, EveryActionHasAKey) {
  std::set<WindowAction> bound;
  for (const KeyBinding& b : key_bindings()) bound.insert(b.action);
  // The loop relies on ToggleLighting being the first action, Quit the last, and the values
  // between them having no gaps. An action declared outside that range would go unchecked.
  for (int a = int(ToggleLighting); a <= int(Quit); ++a) EXPECT_TRUE(bound.count(WindowAction(a))) << a;
}

// A starting scale, a direction of +1 or -1, and the scale that should follow.
struct ScaleCase {
  double from;
  int direction;
  double to;
};

// "From0Point5Down": the scale stepped from, and the way.
std::string name_of(const ScaleCase& c) {
  return "From" + test::test_name(c.from) + (c.direction > 0 ? "Up" : "Down");
}
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << name_of(c); }

class TimeScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleTest, StepsThroughTheScalesAndStopsAtTheEnds) {
  const ScaleCase& c = GetParam();
  EXPECT_DOUBLE_EQ(step_time_scale(c.from, c.direction), c.to);
}

// The steps are powers of two from 0.25 to 16, and the two ends hold. A scale between two steps
// goes to its neighbour in the direction asked: 3 becomes 4 or 2, 0.3 becomes 0.25. One above the
// range, 20, comes down to 16.
INSTANTIATE_TEST_SUITE_P(Steps, TimeScaleTest,
                         testing::Values(ScaleCase{1, +1, 2}, ScaleCase{1, -1, 0.5}, ScaleCase{8, +1, 16}, ScaleCase{16, +1, 16},
                                         ScaleCase{0.25, -1, 0.25}, ScaleCase{0.5, -1, 0.25}, ScaleCase{3, +1, 4},
                                         ScaleCase{3, -1, 2}, ScaleCase{0.3, -1, 0.25}, ScaleCase{20, -1, 16}),
                         [](const auto& info) { return name_of(info.param); });

TEST(Keys, DirectScalesAreOneTwoFourEight) {
  EXPECT_EQ(direct_time_scale(TimeScale1), 1.0);
  EXPECT_EQ(direct_time_scale(TimeScale2), 2.0);
  EXPECT_EQ(direct_time_scale(TimeScale4), 4.0);
  EXPECT_EQ(direct_time_scale(TimeScale8), 8.0);
  // An action that sets no scale gives no value, which lets a caller tell the scale keys from the
  // others.
  EXPECT_EQ(direct_time_scale(TogglePause), std::nullopt);
}

// ---- Scripted input -----------------------------------------------------------------

struct KeyNameCase {
  const char* text;
  bool ok;
  SDL_Keycode key;
  uint16_t modifiers;
};

// The text read, as a test name ("CtrlPlusQ").
std::string name_of(const KeyNameCase& c) { return test::test_name(c.text); }
void PrintTo(const KeyNameCase& c, std::ostream* os) { *os << name_of(c); }

class KeyNameTest : public testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNameTest, ReadsKeysAsTheHelpWritesThem) {
  const KeyNameCase& c = GetParam();
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t modifiers = 0;
  // An ASSERT, so that nothing is compared after a wrong verdict. For a text that is rightly
  // refused the test ends at the next line, and the outputs are not looked at.
  ASSERT_EQ(parse_key_name(c.text, key, modifiers), c.ok) << c.text;
  if (!c.ok) return;
  EXPECT_EQ(key, c.key) << c.text;
  EXPECT_EQ(modifiers, c.modifiers) << c.text;
}

// Letter case does not matter, and a modifier named without a side is read as the left one. In
// "Ctrl++" the last plus is the key itself, while "Ctrl+" names a modifier and no key and is
// refused. An unknown modifier or key refuses the whole name.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyNameTest,
    testing::Values(KeyNameCase{"N", true, SDLK_n, 0}, KeyNameCase{"n", true, SDLK_n, 0}, KeyNameCase{"Space", true, SDLK_SPACE, 0},
                    KeyNameCase{"Tab", true, SDLK_TAB, 0}, KeyNameCase{"Esc", true, SDLK_ESCAPE, 0},
                    KeyNameCase{"escape", true, SDLK_ESCAPE, 0}, KeyNameCase{"F12", true, SDLK_F12, 0},
                    KeyNameCase{"F11", true, SDLK_F11, 0}, KeyNameCase{"+", true, SDLK_PLUS, 0}, KeyNameCase{"-", true, SDLK_MINUS, 0},
                    KeyNameCase{"3", true, SDLK_3, 0}, KeyNameCase{"Ctrl+Q", true, SDLK_q, KMOD_LCTRL},
                    KeyNameCase{"ctrl+shift+r", true, SDLK_r, KMOD_LCTRL | KMOD_LSHIFT}, KeyNameCase{"Ctrl++", true, SDLK_PLUS, KMOD_LCTRL},
                    KeyNameCase{"Hyper+Q", false, 0, 0}, KeyNameCase{"Ctrl+", false, 0, 0}, KeyNameCase{"NoSuchKey", false, 0, 0},
                    KeyNameCase{"", false, 0, 0}),
    [](const auto& info) { return name_of(info.param); });

TEST(Script, StepsComeInTimeOrderAndAClickReleasesOneUpdateLater) {
  // The lines are out of order on purpose, with a comment line, a comment after an action and a
  // blank line among them, all of which have to count in the line numbers.
  const auto steps = parse_input_script(
      "# a comment line\n"
      "1.5 screenshot after.png\n"
      "0.5 click 120 80.5   # the pitot heat switch\n"
      "0 move 10 20\n"
      "0.5 key Ctrl+Q\n"
      "2 press\n"
      "2 press 3 4\n"
      "\n"
      "3 release\n"
      "4 quit\n"
      "3.5 resize 640 480\n",
      "test.script");
  using K = ScriptStep::Kind;
  struct Expected {
    double t;
    K kind;
    bool point;
    double x, y;
    int line;
  };
  const std::vector<Expected> expected = {
      {0, K::Move, true, 10, 20, 4},          {0.5, K::Press, true, 120, 80.5, 3}, {0.5, K::Key, false, 0, 0, 5},
      {0.5 + 1.0 / 18, K::Release, false, 0, 0, 3}, {1.5, K::Screenshot, false, 0, 0, 2}, {2, K::Press, false, 0, 0, 6},
      {2, K::Press, true, 3, 4, 7},           {3, K::Release, false, 0, 0, 9},     {3.5, K::Resize, false, 640, 480, 11},
      {4, K::Quit, false, 0, 0, 10},
  };
  // The loop and the checks after it index both lists, so unequal lengths have to end the test
  // here.
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(steps[i].time_s, expected[i].t);
    EXPECT_EQ(steps[i].kind, expected[i].kind);
    EXPECT_EQ(steps[i].has_point, expected[i].point);
    EXPECT_DOUBLE_EQ(steps[i].x, expected[i].x);
    EXPECT_DOUBLE_EQ(steps[i].y, expected[i].y);
    EXPECT_EQ(steps[i].line, expected[i].line);
  }
  EXPECT_EQ(steps[2].key, SDLK_q);
  EXPECT_EQ(steps[2].modifiers, KMOD_LCTRL);
  EXPECT_EQ(steps[4].path, "after.png");
}

// A script with a fault and the exact message it should give; a reworded message has to be changed
// here as well.
struct ScriptErrorCase {
  const char* text;
  const char* message;  // the whole message, file and line included
};

// The script's text, as a test name ("1_resize_640").
std::string name_of(const ScriptErrorCase& c) { return test::test_name(c.text); }
void PrintTo(const ScriptErrorCase& c, std::ostream* os) { *os << name_of(c); }

class ScriptErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

TEST_P(ScriptErrorTest, NamesTheFileTheLineAndTheProblem) {
  const ScriptErrorCase& c = GetParam();
  try {
    parse_input_script(c.text, "s.txt");
    // Reached when the script is read without complaint, which is itself the failure.
    FAIL() << "accepted: " << c.text;
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ScriptErrorTest,
    testing::Values(ScriptErrorCase{"0 move 1 2\nsoon quit\n", "s.txt:2: 'soon' is not a time in seconds"},
                    ScriptErrorCase{"-1 quit", "s.txt:1: '-1' is not a time in seconds"},
                    ScriptErrorCase{"nan quit", "s.txt:1: 'nan' is not a time in seconds"},
                    ScriptErrorCase{"1", "s.txt:1: a time and an action are needed"},
                    ScriptErrorCase{"1 jump", "s.txt:1: 'jump' is not an action (move, press, release, click, key, resize, expose, screenshot, quit, field, button, palette)"},
                    ScriptErrorCase{"1 resize 640", "s.txt:1: 'resize' takes a size W H"},
                    ScriptErrorCase{"1 resize 0 480", "s.txt:1: '0 480' is not a window size"},
                    ScriptErrorCase{"1 resize 32768 32768",
                                    "s.txt:1: '32768 32768' is larger than the window may be (8192 screen points on a side)"},
                    ScriptErrorCase{"0 quit\n1 resize 640 8193", "s.txt:2: '640 8193' is larger than the window may be (8192 screen points on a side)"},
                    ScriptErrorCase{"1 move 3", "s.txt:1: 'move' takes a point X Y"},
                    ScriptErrorCase{"1 click a b", "s.txt:1: 'a b' is not a point in panel pixels"},
                    ScriptErrorCase{"1 press 1", "s.txt:1: 'press' takes nothing, or a point X Y and modifier keys held"},
                    ScriptErrorCase{"1 click 1 2 Hyper", "s.txt:1: 'Hyper' is not a modifier key (Shift, Ctrl, Alt, joined by +)"},
                    ScriptErrorCase{"1 press 1 2 Q", "s.txt:1: 'Q' is not a modifier key (Shift, Ctrl, Alt, joined by +)"},
                    ScriptErrorCase{"1 field", "s.txt:1: 'field' takes a field's name and the value typed"},
                    ScriptErrorCase{"1 button", "s.txt:1: 'button' takes a button's name"},
                    ScriptErrorCase{"1 palette a b", "s.txt:1: 'palette' takes a module's name"},
                    ScriptErrorCase{"1 release now", "s.txt:1: 'release' takes nothing"},
                    ScriptErrorCase{"\n\n1 key Hyper+Q", "s.txt:3: 'Hyper+Q' is not a key name"},
                    ScriptErrorCase{"1 key", "s.txt:1: 'key' takes one key name"},
                    ScriptErrorCase{"1 screenshot", "s.txt:1: 'screenshot' takes one file name"},
                    ScriptErrorCase{"1 quit now", "s.txt:1: 'quit' takes nothing"}),
    [](const auto& info) { return name_of(info.param); });

TEST(Script, TheEditorsStepsCarryTheirNamesValuesAndHeldModifiers) {
  const auto steps = parse_input_script(
      "1 click 10 20 Shift\n"
      "2 press 5 6 Ctrl+Shift\n"
      "3 field text  ENGINE   START \n"
      "4 field height\n"
      "5 button align-left\n"
      "6 palette voltmeter\n"
      "7 key Ctrl+Shift+Z\n",
      "edit.script");
  // Seven lines give eight steps, since the click is a press and a release.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Press);
  EXPECT_EQ(steps[0].modifiers, KMOD_LSHIFT);
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::Release);
  // The modifiers go with the press alone; the release of the same click has none.
  EXPECT_EQ(steps[1].modifiers, 0);
  EXPECT_EQ(steps[2].modifiers, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Field);
  EXPECT_EQ(steps[3].name, "text");
  // The blanks around the typed value are dropped and each run of blanks inside it becomes a
  // single one.
  EXPECT_EQ(steps[3].value, "ENGINE START");
  EXPECT_EQ(steps[4].name, "height");
  // A field named without a value is accepted and gives an empty text.
  EXPECT_EQ(steps[4].value, "");
  EXPECT_EQ(steps[5].kind, ScriptStep::Kind::Button);
  EXPECT_EQ(steps[5].name, "align-left");
  EXPECT_EQ(steps[6].kind, ScriptStep::Kind::Palette);
  EXPECT_EQ(steps[6].name, "voltmeter");
  EXPECT_EQ(steps[7].key, SDLK_z);
  EXPECT_EQ(steps[7].modifiers, KMOD_LCTRL | KMOD_LSHIFT);
}

TEST(Script, AFileThatCannotBeReadIsNamed) {
  const std::string folder = test::new_temp_folder();
  // Opening a pipe that nobody writes to would block, and /dev/zero has no end. Both cases finish
  // only if the kind of file is looked at before it is read.
  mkfifo((folder + "/fifo.script").c_str(), 0600);
  const std::pair<std::string, std::string> cases[] = {
      {folder + "/missing.script", "no such file"},
      {folder, "is a folder, not a file"},
      {folder + "/fifo.script", "is not a regular file (a FIFO, device or socket is not read)"},
      {"/dev/zero", "is not a regular file (a FIFO, device or socket is not read)"},
  };
  for (const auto& [path, says] : cases) {
    try {
      load_input_script(path);
      // Taken when no error was thrown; it records the failure and lets the remaining paths be
      // tried.
      ADD_FAILURE() << path << " accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": " + says);
    }
  }
}

// ---- Pausing and the time scale ----------------------------------------------------------

PanelSessionOptions parked_panel() {
  PanelSessionOptions o;
  const std::string layout = std::string(PANEL_SOURCE_PANELS) + "/default_layout.toml";
  // The path is set only when the file is there; without it the options keep their own default.
  if (std::filesystem::exists(layout)) o.layout_path = layout;
  return o;
}

TEST(StepPanel, WarningsSaidWhileThePanelLoadsReachTheListenerGivenAtConstruction) {
  const std::string empty = test::new_temp_folder();
  PanelSessionOptions o = parked_panel();
  // A folder without a single module makes sure that loading has something to warn about.
  o.module_dir = empty;
  std::vector<std::string> heard;
  // Set before the session is built, since the warnings in question come from inside its
  // constructor.
  o.on_warning = [&heard](const std::string& message) { heard.push_back(message); };
  PanelSession session(o);
  ASSERT_FALSE(heard.empty()) << "no module is in an empty folder";
  // The first warning has to name the folder that was searched.
  EXPECT_NE(heard.front().find(empty), std::string::npos) << heard.front();
  std::filesystem::remove_all(empty);
}

TEST(StepPanel, PausedTheFlightStandsButThePanelTimeRunsOn) {
  PanelSession session(parked_panel());
  VariableStore& v = session.host().state().variables;
  const double time_of_day = v.number(token::TimeOfDay);
  const double t0 = session.host().state().time_s;
  // 36 steps of 1/18 s are 2 s of panel time. The time scale of 8 must have no effect while
  // paused, or the session's time would move by 16 s.
  for (int i = 0; i < 36; ++i) step_panel(session, {.paused = true, .time_scale = 8}, 1.0 / 18);
  EXPECT_NEAR(session.host().state().time_s - t0, 2.0, 1e-9);
  // Compared exactly: the time of day must not be touched at all, not even by a rounding error.
  EXPECT_EQ(v.number(token::TimeOfDay), time_of_day);
}

// A time scale, a number of steps of 1/18 s, and the host time in seconds that they should add up
// to.
struct PaceCase {
  double time_scale;
  int steps;
  double host_s;
};

// "Scale0Point25_36Steps".
std::string name_of(const PaceCase& c) { return "Scale" + test::test_name(c.time_scale) + "_" + std::to_string(c.steps) + "Steps"; }
void PrintTo(const PaceCase& c, std::ostream* os) { *os << name_of(c); }

class PaceTest : public testing::TestWithParam<PaceCase> {};

TEST_P(PaceTest, RunningTheHostMovesByTheTimeScale) {
  const PaceCase& c = GetParam();
  PanelSession session(parked_panel());
  const double t0 = session.host().state().time_s;
  const double clock0 = session.host().state().variables.number(token::TimeOfDay);
  // The host time gained is steps / 18 times the scale: 36 steps at 0.25 make 0.5 s, and 9 steps
  // at 16 make 8 s.
  for (int i = 0; i < c.steps; ++i) step_panel(session, {.paused = false, .time_scale = c.time_scale}, 1.0 / 18);
  EXPECT_NEAR(session.host().state().time_s - t0, c.host_s, 1e-9);
  // The aircraft's clock moves with host time.
  EXPECT_NEAR(session.host().state().variables.number(token::TimeOfDay) - clock0, c.host_s, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scales, PaceTest,
                         testing::Values(PaceCase{1, 18, 1.0}, PaceCase{4, 18, 4.0}, PaceCase{0.25, 36, 0.5}, PaceCase{16, 9, 8.0}),
                         [](const auto& info) { return name_of(info.param); });

TEST(Inspector, TheTuningSelectionsAreTheRadioPanelsHighlightIds) {
  std::set<uint32_t> ids;
  for (const SelectionInfo& s : tuning_selections()) {
    // Inserting fails for an id that is already there, so a repeated selection is caught here; the
    // set compared below would hide it.
    EXPECT_TRUE(ids.insert(s.id).second) << s.id;
    EXPECT_NE(std::string(s.name), "");
  }
  EXPECT_EQ(ids, (std::set<uint32_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 21}));
}

// ---- The frame on its way to the screen --------------------------------------------------

// SDL's display-less video driver stands in for a display: its windows have
// a surface in memory, which both ways of presenting end up drawing into.
class PresenterTest : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    // The hint is read when the video part starts, so it has to be given before that.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  // Ends what SetUpTestSuite began; SDL counts the starts and stops of a subsystem.
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  void SetUp() override { open(1.0); }
  void TearDown() override { close(); }
  // A window for the panel at `scale`; the panel itself is loaded once per test.
  void open(double scale, int bar_x = 20, int bar_y = 10) {
    // Lets a test call open again at another scale: the old window and its presenter go, while the
    // session with its loaded panel stays.
    close_window();
    if (!session_) session_ = std::make_unique<PanelSession>(parked_panel());
    view().set_scale(scale);
    // The box takes its scale and size from the view, after the view has been given its scale, so
    // that frame and box agree to the pixel. A box of another size would make the presenter
    // stretch the picture and no exact comparison would hold.
    box_.scale = view().scale();
    box_.x = bar_x;
    box_.y = bar_y;
    box_.width = view().frame_width();
    box_.height = view().frame_height();
    // The bars are added on both sides, so the frame stands in the middle at (bar_x, bar_y).
    window_ = SDL_CreateWindow("", 0, 0, box_.width + 2 * bar_x, box_.height + 2 * bar_y, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    presenter_ = make_presenter(window_, GetParam());
    // Makes sure that the way asked for is the one in use, and that the suite does not test one of
    // the two twice.
    EXPECT_STREQ(presenter_->kind(), GetParam());
  }
  void close_window() {
    // The presenter draws into the window and so has to go before it.
    presenter_.reset();
    // A new frame has sent nothing yet, so the first present after open takes the whole picture.
    frame_ = std::make_unique<PresentedFrame>();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  void close() {
    close_window();
    // The session goes last, after the window's parts that were fed from its view.
    session_.reset();
  }
  PanelView& view() { return session_->view(); }
  void step_paused() { step_panel(*session_, {.paused = true, .time_scale = 1}, 1.0 / 18); }

  // Presents what the view drew since the last call, with `overlay` (a
  // translucent box drawn by the overlay renderer) when given.
  void present(bool hotspots = false, std::optional<ScreenRect> overlay = std::nullopt, bool overlay_changed = false) {
    // A stale renderer is replaced before the overlay below asks for it; the pointer taken there
    // has to be the current one.
    if (presenter_->overlay_renderer_stale()) presenter_->renew_overlay_renderer();
    // The view's draw hands over what it redrew, and the frame turns that into the areas to send.
    // The result is held by reference until the present call, so nothing may prepare the frame
    // again in between.
    const auto& changed = frame_->prepare(view(), view().draw(), hotspots);
    OverlayPass pass;
    // Says whether the overlay differs from the last call. An overlay that is moved or taken away
    // has to be marked as changed too.
    pass.changed = overlay_changed;
    if (overlay) {
      pass.rects = {*overlay};
      SDL_Renderer* r = presenter_->overlay_renderer();
      // Drawn as the inspector draws: clipped, the clip let go at the end.
      pass.render = [r, o = *overlay] {
        // The whole box is filled in one half-transparent colour and its left half again in
        // another. Since both colours blend, an overlay painted twice over the same pixels would
        // come out visibly different from one painted once.
        const SDL_Rect box{o.x, o.y, o.w, o.h}, half{o.x, o.y, o.w / 2, o.h};
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(r, &box);
        SDL_SetRenderDrawColor(r, 200, 40, 40, 128);
        SDL_RenderFillRect(r, &box);
        SDL_RenderSetClipRect(r, &half);
        SDL_SetRenderDrawColor(r, 40, 200, 40, 128);
        SDL_RenderFillRect(r, &box);
        // A clip left behind would also cut off whatever the presenter draws next with this
        // renderer.
        SDL_RenderSetClipRect(r, nullptr);
      };
    }
    std::vector<std::string> errors;
    presenter_->present(*frame_, changed, box_, pass, {}, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  // The window as presented.
  test::Image window_pixels() {
    // The surface belongs to the window and is not freed here.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    EXPECT_NE(s, nullptr) << SDL_GetError();
    cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s->w, s->h);
    cairo_surface_flush(c);
    // SDL writes straight into cairo's memory, which is why the surface is flushed before and
    // marked as changed after. Both formats hold a pixel as one 32-bit number with red, green and
    // blue in the same places.
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                      cairo_image_surface_get_data(c), cairo_image_surface_get_stride(c));
    cairo_surface_mark_dirty(c);
    test::Image image = test::image_of(c);
    cairo_surface_destroy(c);
    return image;
  }
  test::Image panel_part(const test::Image& window) { return test::crop(window, box_.x, box_.y, box_.width, box_.height); }
  test::Image frame_with_outlines() {
    // A copy, so that the outlines are not painted into the view's own frame, which later pictures
    // are made from.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view().frame_width(), view().frame_height());
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, view().frame(), 0, 0);
    cairo_paint(cr);
    view().draw_hotspots(cr);
    cairo_destroy(cr);
    test::Image image = test::image_of(copy);
    cairo_surface_destroy(copy);
    return image;
  }
  // What a presenter of the same kind shows when it presents all of the
  // current state at once.
  test::Image presented_afresh(bool hotspots, std::optional<ScreenRect> overlay = std::nullopt) {
    // Both are told to forget: the presenter what is on the screen, the frame what it has sent.
    // Otherwise the present below would take just the latest changes, and comparing a partial
    // update with it would prove nothing. The window's earlier contents are overwritten.
    presenter_->invalidate();
    frame_->invalidate();
    present(hotspots, overlay, true);
    return window_pixels();
  }

  std::unique_ptr<PanelSession> session_;
  // Where the frame stands in the window. It is kept in step with the view by hand, so a test that
  // changes the scale itself has to update the size here.
  Letterbox box_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<PresentedFrame> frame_ = std::make_unique<PresentedFrame>();
};

// Red, green and blue packed as 0xRRGGBB, the form in which a picture's pixels are compared here.
constexpr uint32_t BarColour = (uint32_t(LetterboxColour.r) << 16) | (uint32_t(LetterboxColour.g) << 8) | LetterboxColour.b;

TEST_P(PresenterTest, TheWindowShowsTheFramePixelForPixelWithBarsAround) {
  present();
  // The first present sends one area that covers the whole frame.
  ASSERT_EQ(frame_->last_upload().size(), 1u);
  EXPECT_EQ(frame_->last_upload()[0].w, view().frame_width());
  const test::Image shown = window_pixels();
  // The two opposite corners lie in the bars, which are 20 pixels wide and 10 high.
  EXPECT_EQ(shown.at(0, 0), BarColour);
  EXPECT_EQ(shown.at(shown.width - 1, shown.height - 1), BarColour);
  EXPECT_TRUE(test::difference(panel_part(shown), test::image_of(view().frame())).none());
}

// After a partial update, exactly what a full redraw presents, at scales 1
// and 2, with and without the mouse areas outlined.
struct PartialCase {
  const char* name;
  double scale;
  bool hotspots;
};

TEST_P(PresenterTest, OnlyTheRedrawnGaugeIsTakenAgain) {
  present();
  session_->host().state().variables.set(token::PitotHeatSwitch, 1);
  // The switch is just a variable until the panel takes a step; after that the view has something
  // to redraw.
  step_paused();
  present();
  ASSERT_FALSE(frame_->last_upload().empty());
  long sent = 0;
  for (const PanelView::Rect& r : frame_->last_upload()) sent += long(r.w) * r.h;
  // The areas sent must add up to less than a quarter of the frame. The last check then shows that
  // the parts left alone are still right, so the saving costs no pixels.
  EXPECT_LT(sent, long(view().frame_width()) * view().frame_height() / 4);
  EXPECT_TRUE(test::difference(panel_part(window_pixels()), test::image_of(view().frame())).none());
}

TEST_P(PresenterTest, APartialUpdatePresentsWhatAFullRedrawWould) {
  for (const PartialCase c : {PartialCase{"scale 1", 1.0, false}, PartialCase{"scale 2", 2.0, false},
                              PartialCase{"scale 1 with outlines", 1.0, true}, PartialCase{"scale 2 with outlines", 2.0, true}}) {
    SCOPED_TRACE(c.name);
    // A new window at each case's scale. The session is the same one throughout, so switches and
    // altitude carry on from where the case before left them.
    open(c.scale);
    present(c.hotspots);
    // A switch flipped and a needle moved by hand, one update each.
    VariableStore& v = session_->host().state().variables;
    // 1 minus the value flips the switch whichever way it stood, so each case sees a change.
    v.set(token::LandingLightsSwitch, 1 - v.number(token::LandingLightsSwitch));
    step_paused();
    present(c.hotspots);
    v.set(token::Altitude, v.number(token::Altitude) + 12340);
    // A needle may travel over several updates. Presenting after each one lets anything left
    // behind by a partial update pile up where the comparison finds it.
    for (int i = 0; i < 5; ++i) {
      step_paused();
      present(c.hotspots);
    }
    // Copied now, as presented_afresh draws over the window.
    const test::Image partial = window_pixels();
    EXPECT_TRUE(test::difference(panel_part(partial), c.hotspots ? frame_with_outlines() : test::image_of(view().frame())).none());
    // The check before this looks at the panel's area; this one takes in the whole window, bars
    // included.
    EXPECT_TRUE(test::difference(partial, presented_afresh(c.hotspots)).none());
  }
}

TEST_P(PresenterTest, AnOverlayLeavesNothingBehindWhereItWasAndBlendsOnceWhereItIs) {
  // The first box spans 40 to 160 across and 30 to 110 down, the second 90 to 240 and 50 to 110.
  // They overlap in 70 x 60 pixels, so the move has to restore one part, keep another covered and
  // cover a new one.
  const ScreenRect first{40, 30, 120, 80}, second{90, 50, 150, 60};
  present(false, first, true);
  // The panel changes under the overlay, then the overlay moves, then goes.
  session_->host().state().variables.set(token::PitotHeatSwitch, 1);
  session_->host().state().variables.set(token::LandingLightsSwitch, 1);
  step_paused();
  // The panel changes under an overlay that is marked as unchanged, so the redrawn parts need the
  // overlay put over them again. The call after it has nothing new at all and must not blend a
  // second time.
  present(false, first, false);
  present(false, first, false);
  EXPECT_TRUE(test::difference(window_pixels(), presented_afresh(false, first)).none()) << "blended once, not twice";
  present(false, second, true);
  EXPECT_TRUE(test::difference(window_pixels(), presented_afresh(false, second)).none());
  // No overlay, but a change: this is what makes the presenter restore the place it covered.
  present(false, std::nullopt, true);
  const test::Image gone = window_pixels();
  EXPECT_TRUE(test::difference(gone, presented_afresh(false)).none());
  EXPECT_TRUE(test::difference(panel_part(gone), test::image_of(view().frame())).none());
}

TEST_P(PresenterTest, ANewScaleTakesTheWholeFrameAtItsNewSize) {
  present();
  view().set_scale(0.5);
  // The window keeps its size and the frame's corner its place, so the smaller frame uncovers part
  // of what the old one filled.
  box_.width = view().frame_width();
  box_.height = view().frame_height();
  present();
  ASSERT_EQ(frame_->last_upload().size(), 1u);
  EXPECT_EQ(frame_->last_upload()[0].w, view().frame_width());
  EXPECT_EQ(frame_->last_upload()[0].h, view().frame_height());
  const test::Image shown = window_pixels();
  EXPECT_TRUE(test::difference(panel_part(shown), test::image_of(view().frame())).none());
  // Two pixels to the right of the new frame, a spot that the old frame covered.
  EXPECT_EQ(shown.at(box_.x + box_.width + 2, box_.y + 2), BarColour) << "the old frame's place is bars now";
}

// The parameter is the presenter's kind, handed to make_presenter in open; each test above runs
// once for each of the two.
INSTANTIATE_TEST_SUITE_P(BothWays, PresenterTest, testing::Values("renderer", "surface"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "renderer" ? "ThroughARenderer" : "IntoTheWindowSurface";
                         });

}  // namespace
}  // namespace panel
