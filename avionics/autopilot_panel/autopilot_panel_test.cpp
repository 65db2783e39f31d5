// The autopilot panel through its built module file, loaded and driven by
// the host: what its screen, buttons and dots show, which key events its
// areas send, its failures, and its bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "autopilot_panel_layout.h"
#include "frame/failure_keys.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/load/module_file.h"
#include "host/probe/probe.h"
#include "frame/tokens.h"
#include "tests/click_areas.h"
#include "tests/gauge_report.h"
#include "tests/picture.h"

namespace {

namespace layout = autopilot_layout;
using namespace frame;
using nlohmann::json;
using panel::test::fail_action;
using panel::test::repair_action;

// Element numbers count from 1, as the report does, so the last constant, VsLabelEl, equals this
// count. Elements 1 and 2 are the background and the night layer and have no constant. A change to
// the tree means renumbering the constants as well as the expected rows below, since several tests
// walk ranges of these numbers.
constexpr int ElementCount = 23;
// Element numbers in tree order.
constexpr int AltDotEl = 3, YdDotEl = 4, NavDotEl = 5, MachDotEl = 6, SpdDotEl = 7, HdgDotEl = 8;
// The two step buttons sit between the mode buttons, so a loop from AltDotEl to LampEl also visits
// them.
constexpr int AltButtonEl = 9, YdButtonEl = 10, StepDownEl = 11, StepUpEl = 12, NavButtonEl = 13;
constexpr int MachButtonEl = 14, SpdButtonEl = 15, HdgButtonEl = 16, LeverEl = 17, LampEl = 18;
constexpr int VsWindowEl = 19, SpeedWindowEl = 20, ModeNamesEl = 21, SpdLabelEl = 22, VsLabelEl = 23;

// Runs the actions in the order given and returns one report at the end. State carries from one
// action to the next within a call, but not between two calls.
json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "autopilot_panel", .actions = actions});
}

using panel::test::element;
const auto text = panel::test::text_of;
const auto state = panel::test::state_of;
const auto set = panel::test::set_action;
// The ids keep the order in which they were sent, so tests can compare them with an ordered list.
std::vector<uint32_t> events(const json& report) { return panel::test::event_ids(report); }
// -1 where no bitmap is drawn.

// ---- Declarations ----

TEST(AutopilotPanel, ModuleFileChecksClean) {
  // The problems come back as a list of strings. Comparing it with an empty list, rather than
  // checking its size, prints each problem when the test fails.
  const std::string path = panel::resolve_module("autopilot_panel", panel::default_module_dir());
  EXPECT_EQ(panel::ModuleFile::problems(path), std::vector<std::string>{});
}

TEST(AutopilotPanel, DeclaresTheGaugeAndItsChain) {
  // With no actions the report holds only what the module declares. No update has run, so nothing
  // here depends on a token.
  const json r = probe({});
  EXPECT_EQ(r.at("gauge"), "Autopilot");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 175);
  EXPECT_EQ(r.at("size"), json::array({175, 220}));

  struct Row {
    const char* kind;
    int resource;  // strings have none
  };
  // Row i - 1 describes element i. The resource is the bitmap of state 0; state 1 uses the next
  // id, as the bitmap tests further down show with pairs such as 0x4000 and 0x4001.
  const Row rows[ElementCount] = {
      {"static", 0x1000}, {"static", 0x1010},                                        // background, night layer
      {"icon", 0x4000},   {"icon", 0x4000}, {"icon", 0x4000}, {"icon", 0x4000},      // ALT, YD, NAV, SPD (Mach) dots
      {"icon", 0x4000},   {"icon", 0x4000},                                          // SPD (speed), HDG dots
      {"icon", 0x2010},   {"icon", 0x2000}, {"icon", 0x1900}, {"icon", 0x1800},      // ALT, YD, step down, step up
      {"icon", 0x1700},   {"icon", 0x1600}, {"icon", 0x1500}, {"icon", 0x1400},      // NAV, Mach, SPD, HDG
      {"icon", 0x1100},   {"icon", 0x3000},                                          // lever, lamp
      {"string", 0},      {"string", 0},    {"string", 0},    {"string", 0}, {"string", 0},
  };
  // An assertion rather than an expectation, because the loop below reaches for all 23 elements
  // and would make no sense on a shorter list.
  ASSERT_EQ(r.at("elements").size(), size_t(ElementCount));
  const auto module = panel::test::open_shipped_module("autopilot_panel");
  for (int i = 1; i <= ElementCount; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    const json& e = element(r, i);
    EXPECT_EQ(e.at("index"), i);
    // The first element gets parent 0, which is no element's number.
    EXPECT_EQ(e.at("parent"), i - 1);  // one chain: each element the only child of the one before
    EXPECT_EQ(e.at("kind"), rows[i - 1].kind);
    if (rows[i - 1].resource != 0) {
      // An icon's id is taken from the module's own element header; the report's resource entry is
      // compared for static images only. The module's list counts from 0, hence i - 1.
      EXPECT_EQ(module->elements()[size_t(i - 1)].element->resource_id, rows[i - 1].resource);
      // Building a std::string makes this compare the characters. Two const char pointers would
      // compare their addresses.
      if (rows[i - 1].kind == std::string("static")) {
        EXPECT_EQ(e.at("resource"), rows[i - 1].resource);
      }
    }
  }
}

TEST(AutopilotPanel, FixedLabels) {
  const json r = probe({"update"});
  EXPECT_EQ(text(r, ModeNamesEl), "HDG ALT NAV SPD YD");
  EXPECT_EQ(text(r, SpdLabelEl), "SPD");
  EXPECT_EQ(text(r, VsLabelEl), "V/S");
  // Covers all five strings, elements 19 to 23: none of them may have a highlighted range of
  // characters, the two changing windows and the mode names included.
  for (int i = VsWindowEl; i <= VsLabelEl; ++i) EXPECT_EQ(element(r, i).at("highlight"), json::array());
}

// ---- Mach mode ----

struct ModeCase {
  // Kept as double so that the cases can pass fractions, values beyond 32 bits and values that are
  // not finite, just as a token can deliver them.
  double speed_mode;  // token::ApSpeedHold
  double mach_mode;   // token::ApMachHold
  bool mach;          // the speed window and keys work on the Mach number
};
// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "115=" << c.speed_mode << " 117=" << c.mach_mode; }

class MachModeTest : public testing::TestWithParam<ModeCase> {};

// Both callbacks run on every update, the Mach button's first: the SPD
// button's write, from the low byte of its token, decides.
TEST_P(MachModeTest, DecidedByTheSpdButton) {
  const ModeCase c = GetParam();
  // The two selected values print differently in each mode, 250 against .85, so the window alone
  // tells which one is in force. The clicks come after the update because the keys use the mode
  // that the update wrote.
  const json r = probe({set(token::ApSpeedHold, c.speed_mode), set(token::ApMachHold, c.mach_mode),
                        set(token::ApSelectedSpeed, 250), set(token::ApSelectedMach, 0.85), "update", "click:7,198",
                        "click:8,211"});
  EXPECT_EQ(text(r, SpeedWindowEl), c.mach ? ".85" : "250");
  const std::vector<uint32_t> expected = c.mach ? std::vector<uint32_t>{key_event::ApMachUp, key_event::ApMachDown}
                                                : std::vector<uint32_t>{key_event::ApSpeedUp, key_event::ApSpeedDown};
  EXPECT_EQ(events(r), expected);
}

// Only a low byte of exactly 1 gives speed mode. 257 is 0x101 and keeps 1, so speed; 256 keeps 0,
// so Mach; 1.9 is cut to 1, so speed; -1 keeps 255 and 2 keeps 2, so both give Mach. The pairs {1,
// 1} and {0, 0} show that the Mach token has no say in the result.
INSTANTIATE_TEST_SUITE_P(Tokens, MachModeTest,
                         testing::Values(ModeCase{1, 0, false}, ModeCase{1, 1, false}, ModeCase{0, 0, true},
                                         ModeCase{0, 1, true}, ModeCase{2, 0, true}, ModeCase{257, 1, false},
                                         ModeCase{1.9, 0, false}, ModeCase{-1, 1, true}, ModeCase{256, 0, true},
                                         // The low byte of whole numbers beyond 32 bits: 2^32 + 1 keeps 1,
                                         // 2^32 keeps 0, 2^53 + 2 keeps 2; not a finite number counts as 0.
                                         ModeCase{4294967297.0, 0, false}, ModeCase{4294967296.0, 0, true},
                                         ModeCase{2147483649.0, 0, false}, ModeCase{9007199254740994.0, 0, true},
                                         ModeCase{std::numeric_limits<double>::infinity(), 0, true},
                                         ModeCase{std::nan(""), 0, true}));

TEST(AutopilotPanel, SpeedKeysBeforeTheFirstUpdateStepTheSpeed) {
  // A session of its own loads the module afresh, so Mach mode starts at 0,
  // whatever the tokens say until an update has run.
  const json r = probe({set(token::ApSpeedHold, 0), "click:7,198", "click:8,211"});
  // The token already reads 0, yet both clicks send speed events. So a click must not run an
  // update of its own, or the second one would send the Mach event.
  EXPECT_EQ(events(r), (std::vector<uint32_t>{key_event::ApSpeedUp, key_event::ApSpeedDown}));
}

TEST(AutopilotPanel, HeldSpeedKeySwitchesToMachEventsOnceAnUpdateSetsMachMode) {
  const json r = probe({set(token::ApSpeedHold, 0), "hold:7,198,1.0"});
  const std::vector<uint32_t> sent = events(r);
  // At least three events are needed: the press and two repeats, so that the loop below has more
  // than a single repeat to judge.
  ASSERT_GT(sent.size(), 2u);
  EXPECT_EQ(sent.front(), key_event::ApSpeedUp);  // the press, before the first update
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], key_event::ApMachUp) << "repeat " << i;
}

TEST(AutopilotPanel, SpeedKeysFollowTheModeOfTheLastUpdate) {
  // Each token change is clicked once before and once after an update. The first update sets Mach
  // mode; the token then goes to 1, but the next click still sends ApMachUp, and only after the
  // second update does it send ApSpeedUp. The change back to 0 runs the same way with the down
  // key: first ApSpeedDown, then ApMachDown.
  const json r = probe({set(token::ApSpeedHold, 0), "update", set(token::ApSpeedHold, 1), "click:7,198", "update",
                        "click:7,198", set(token::ApSpeedHold, 0), "click:8,211", "update", "click:8,211"});
  EXPECT_EQ(events(r), (std::vector<uint32_t>{key_event::ApMachUp, key_event::ApSpeedUp, key_event::ApSpeedDown,
                                              key_event::ApMachDown}));
}

// ---- The speed window ----

struct TextCase {
  // Shared by the three window suites: the token value to set and the exact text expected, leading
  // zeros included.
  double value;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.value << " shows \"" << c.text << "\""; }

class SpeedWindowTest : public testing::TestWithParam<TextCase> {};
TEST_P(SpeedWindowTest, ShowsTheSelectedSpeed) {
  // Speed mode is set explicitly, because a token left at 0 would turn the window to the Mach
  // number. The 0.5 is there to give the test away if that happens: the window would read .50.
  const json r = probe({set(token::ApSpeedHold, 1), set(token::ApSelectedSpeed, GetParam().value),
                        set(token::ApSelectedMach, 0.5), "update"});
  EXPECT_EQ(text(r, SpeedWindowEl), GetParam().text);
}
// The order of the steps matters: the fraction is dropped, then the low 16 bits are kept, and only
// then does the limit of 999 apply. 65786 becomes 65786 - 65536 = 250; limiting it first would
// show 999.
INSTANTIATE_TEST_SUITE_P(
    Knots, SpeedWindowTest,
    testing::Values(TextCase{250.9, "250"}, TextCase{85, "085"}, TextCase{0, "000"}, TextCase{7.99, "007"},
                    TextCase{999, "999"},
                    // Beyond three digits the window stops at its top figure.
                    TextCase{1000, "999"}, TextCase{65535, "999"},
                    // Only the low 16 bits count: 65536 is 0, -5 is 65531.
                    TextCase{65536, "000"}, TextCase{65786, "250"}, TextCase{-5, "999"},
                    // However large the whole number, its low 16 bits remain: 2^31 - 1
                    // keeps 65535, 2^32 + 250 keeps 250, 2^53 + 600 keeps 600, 1e12
                    // keeps 4096, and 1e300, a multiple of 2^16, keeps 0.
                    TextCase{2147483647.0, "999"}, TextCase{2147483648.0, "000"}, TextCase{4294967295.0, "999"},
                    TextCase{4294967296.0, "000"}, TextCase{4294967546.0, "250"}, TextCase{9007199254740992.0, "000"},
                    TextCase{9007199254741592.0, "600"}, TextCase{1e12, "999"}, TextCase{1e300, "000"},
                    // Not a finite number: no whole number, shown as 0.
                    TextCase{std::nan(""), "000"}, TextCase{std::numeric_limits<double>::infinity(), "000"},
                    TextCase{-std::numeric_limits<double>::infinity(), "000"}));

class MachWindowTest : public testing::TestWithParam<TextCase> {};
TEST_P(MachWindowTest, ShowsTheSelectedMachNumber) {
  // The mirror image of the speed test: speed hold at 0 selects the Mach number, and a window
  // stuck on the speed would show 250.
  const json r = probe({set(token::ApSpeedHold, 0), set(token::ApSelectedSpeed, 250),
                        set(token::ApSelectedMach, GetParam().value), "update"});
  EXPECT_EQ(text(r, SpeedWindowEl), GetParam().text);
}
// Plain truncation after multiplying by 100 is not enough: 0.29 * 100 is 28.999999999999996 in
// double arithmetic and would show .28. Any allowance for this must stay small, since 0.5699 gives
// 56.99 and must still show .56. Large values stop at .99 and are not reduced to their low bits,
// so 1e300 shows .99 here where the speed window shows 000.
INSTANTIATE_TEST_SUITE_P(
    Hundredths, MachWindowTest,
    testing::Values(TextCase{0.85, ".85"}, TextCase{0.857, ".85"}, TextCase{0.05, ".05"}, TextCase{0, ".00"},
                    TextCase{0.995, ".99"}, TextCase{1.20, ".99"}, TextCase{0.99, ".99"},
                    // Hundredths whose product with 100 falls a hair short still show whole.
                    TextCase{0.29, ".29"}, TextCase{0.57, ".57"}, TextCase{0.58, ".58"},
                    TextCase{0.5699, ".56"},
                    // A negative Mach number shows .00.
                    TextCase{-0.5, ".00"}, TextCase{-1e300, ".00"}, TextCase{std::nan(""), ".00"},
                    TextCase{1e300, ".99"}));

// ---- The V/S window ----

class VsWindowTest : public testing::TestWithParam<TextCase> {};
TEST_P(VsWindowTest, ShowsTheSelectedVerticalSpeed) {
  // No mode is set, as this window does not depend on the choice between speed and Mach number.
  const json r = probe({set(token::ApSelectedVerticalSpeed, GetParam().value), "update"});
  EXPECT_EQ(text(r, VsWindowEl), GetParam().text);
}
// The sign takes one of the five places, so the limits are uneven: 99999 upwards but -9999
// downwards. Fractions are cut towards zero, so -2.9 shows -0002, and -0.5 becomes a plain 0
// without a sign. Wrapping to 32 bits comes before the limit: 2^31 turns negative and shows -9999,
// not 99999.
INSTANTIATE_TEST_SUITE_P(
    FeetPerMinute, VsWindowTest,
    testing::Values(TextCase{1500, "01500"}, TextCase{-500, "-0500"}, TextCase{0, "00000"}, TextCase{2.9, "00002"},
                    TextCase{-2.9, "-0002"}, TextCase{-0.5, "00000"}, TextCase{99999, "99999"},
                    TextCase{-9999, "-9999"},
                    // Beyond five characters the window shows its limit.
                    TextCase{100000, "99999"}, TextCase{-10000, "-9999"},
                    // As a signed 32-bit number the whole number keeps its low 32 bits in
                    // two's complement: 2^31 is -2^31, 2^32 - 1 is -1, 2^32 + 1500 is
                    // 1500, -2^31 - 1 is 2^31 - 1, 1e12 is -727379968.
                    TextCase{2147483647.0, "99999"}, TextCase{2147483648.0, "-9999"}, TextCase{4294967295.0, "-0001"},
                    TextCase{4294967296.0, "00000"}, TextCase{4294968796.0, "01500"}, TextCase{-2147483649.0, "99999"},
                    TextCase{9007199254740992.0, "00000"}, TextCase{9007199254740994.0, "00002"},
                    TextCase{1e12, "-9999"}, TextCase{-1e12, "99999"}, TextCase{1e300, "00000"},
                    // Not a finite number: no whole number, shown as 0.
                    TextCase{std::nan(""), "00000"}, TextCase{std::numeric_limits<double>::infinity(), "00000"},
                    TextCase{-std::numeric_limits<double>::infinity(), "00000"}));

// Whatever the variables hold, every text stays within its declared length.
TEST(AutopilotPanel, ExtremeValuesKeepEveryTextInItsWindow) {
  // A session held open, instead of one probe call, lets the test hook the host's warnings and
  // look at the texts after each single update.
  panel::ProbeSession session({.module = "autopilot_panel"});
  std::vector<std::string> warnings;
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  // The values sit on the edges of the conversions: far outside 32 bits on both sides, -65536 with
  // its low 16 bits all clear, 65535 with them all set, fractions that cut to 0 from either side,
  // and a value that is not a number.
  const double extremes[] = {-1e300, -65536, -1, -0.999, 0, 0.999, 65535, 1e300, std::nan("")};
  // Both modes are run because the speed window formats its text differently in each: 2 modes by 9
  // values make 18 updates in one session.
  for (double mode : {0.0, 1.0})
    for (double v : extremes) {
      for (uint32_t t : {token::ApSelectedSpeed, token::ApSelectedMach, token::ApSelectedVerticalSpeed})
        session.run(set(t, v));
      // The mode has to be set before the update, since the update is what reads it.
      session.run(set(token::ApSpeedHold, mode));
      session.run("update");
      panel::test::expect_texts_within_length(session);
    }
  // Checked once at the end, as the list gathers the warnings of all 18 updates.
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// ---- Buttons, dots, lever and lamp ----

struct LitCase {
  uint32_t token;
  std::vector<int> lit;  // elements that show state 1 while the token reads 1
};
void PrintTo(const LitCase& c, std::ostream* os) { *os << "token " << c.token; }

class LitTest : public testing::TestWithParam<LitCase> {};
TEST_P(LitTest, StateOneWhileTheTokenReadsOne) {
  const LitCase c = GetParam();
  // A run with no token set gives the baseline. Without it, an element stuck at state 1 would pass
  // in the case that expects it lit.
  const json off = probe({"update"});
  const json on = probe({set(c.token, 1), "update"});
  // Walks every element from the first dot to the lamp, not just the expected ones, so a token
  // wired to a wrong element as well as its own is caught.
  for (int i = AltDotEl; i <= LampEl; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    bool lit = false;
    for (int l : c.lit) lit = lit || l == i;
    EXPECT_EQ(state(off, i), 0);
    EXPECT_EQ(state(on, i), lit ? 1 : 0);
  }
}
// The seven pairs cover fourteen of the sixteen elements from 3 to 18. The other two are the step
// buttons, which appear in no list and so must stay at 0 in every case.
INSTANTIATE_TEST_SUITE_P(Tokens, LitTest,
                         testing::Values(LitCase{token::ApAltitude, {AltDotEl, AltButtonEl}},
                                         LitCase{token::YawDamper, {YdDotEl, YdButtonEl}},
                                         LitCase{token::ApNav, {NavDotEl, NavButtonEl}},
                                         LitCase{token::ApMachHold, {MachDotEl, MachButtonEl}},
                                         LitCase{token::ApSpeedHold, {SpdDotEl, SpdButtonEl}},
                                         LitCase{token::ApHeading, {HdgDotEl, HdgButtonEl}},
                                         LitCase{token::ApMaster, {LeverEl, LampEl}}));

TEST(AutopilotPanel, SpeedAndMachButtonsShowTheirByte) {
  // The pressed cap while the mode's byte is 1; nothing over the released
  // background for any other byte but 0.
  const json r = probe({set(token::ApSpeedHold, 257), set(token::ApMachHold, 2), "update"});
  // 257 is 0x101, whose low byte is 1, so the button shows as pressed.
  EXPECT_EQ(state(r, SpdButtonEl), 1);
  // 2 is neither 0 nor 1, so no bitmap is drawn for the Mach button.
  EXPECT_EQ(state(r, MachButtonEl), -1);
  // The selected speed was never set, so it reads 0. The text still tells the modes apart, because
  // Mach mode would show .00.
  EXPECT_EQ(text(r, SpeedWindowEl), "000");  // 257 keeps speed mode
}

TEST(AutopilotPanel, StepButtonsNeverChange) {
  // All seven mode tokens are on and both step areas are clicked. The second update gives either
  // button the chance to change after its click.
  const json r = probe({set(token::ApSpeedHold, 1), set(token::ApMachHold, 1), set(token::ApAltitude, 1),
                        set(token::ApNav, 1), set(token::ApHeading, 1), set(token::YawDamper, 1),
                        set(token::ApMaster, 1), "update", "click:64,45", "click:86,45", "update"});
  EXPECT_EQ(state(r, StepUpEl), 0);
  EXPECT_EQ(state(r, StepDownEl), 0);
}

TEST(AutopilotPanel, MachDotShowsUnderTheDarkSpeedDot) {
  const json r = probe({set(token::ApMachHold, 1), set(token::ApSpeedHold, 0), "update"});
  // The speed dot comes after the Mach dot in the tree. In state 0 its pixels are all 0, the key
  // colour, so it leaves the Mach dot beneath it visible.
  EXPECT_EQ(state(r, MachDotEl), 1);
  EXPECT_EQ(state(r, SpdDotEl), 0);  // a bitmap all of key colour (checked with the bitmaps below)
}

// ---- Pictures: the mode names stand over their dots ----

class ModeNamesPicture : public testing::TestWithParam<double> {};

TEST_P(ModeNamesPicture, EachNameStandsOverItsLitDot) {
  using namespace frame;
  // The picture is drawn from the live module and the gauge's display, which a finished report no
  // longer offers, hence a session.
  panel::ProbeSession session({.module = "autopilot_panel"});
  // Only five tokens for six dots: the Mach dot is left out because it shares its place with the
  // speed dot, and each name needs exactly one lit dot.
  for (uint32_t mode : {token::ApHeading, token::ApAltitude, token::ApNav, token::ApSpeedHold, token::YawDamper})
    session.run(set(int(mode), 1));
  session.run("update");
  const panel::test::Picture p = panel::test::draw_picture(session.module(), session.gauge().display(), GetParam(),
                                                           panel::Lighting::Day, layout::Screen);
  // The element list counts from 0. The cast to StringElement holds only while ModeNamesEl names a
  // string element, which the declaration test checks by kind.
  auto* names = reinterpret_cast<const StringElement*>(session.module().elements()[ModeNamesEl - 1].element);
  const panel::test::Rect name_row{double(names->header.position.x), double(names->header.position.y),
                                   double(names->box.width), double(names->box.height)};
  // The strip spans the whole width of the screen, so a dot lit in an unexpected place is counted
  // too and breaks the count of five.
  const panel::test::Rect dot_row{double(layout::Screen.x), double(layout::DotRow), double(layout::Screen.width),
                                  double(layout::Dot.height)};
  // Words are a blank cell apart; the letters of one word nearly touch.
  const auto words = panel::test::marks_in(p, name_row, panel::test::ink_unlike(layout::ScreenRgb), 2.5);
  // The same colour rule and gap as for the words. The narrowest spacing between dots leaves 14 -
  // 10 = 4 pixels free, more than 2.5, so neighbours stay separate marks.
  const auto dots = panel::test::marks_in(p, dot_row, panel::test::ink_unlike(layout::ScreenRgb), 2.5);
  // Both counts must be exactly five before the loop pairs words and dots by index.
  ASSERT_EQ(words.size(), 5u);
  ASSERT_EQ(dots.size(), 5u);
  // The dots stand 14 and 16 pixels apart where the words are 16 apart, so
  // the outer two names can stand only within two pixels of theirs.
  const struct {
    const char* name;
    double within;
  } modes[] = {{"HDG", 2}, {"ALT", 1}, {"NAV", 1}, {"SPD", 1}, {"YD", 2}};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(words[i].centre_x, dots[i].centre_x, modes[i].within) << modes[i].name;
}

INSTANTIATE_TEST_SUITE_P(Scales, ModeNamesPicture, testing::Values(1.0, 2.0, 3.0),
                         [](const testing::TestParamInfo<double>& info) {
                           // A GoogleTest parameter name may hold only letters, digits and
                           // underscores, so the scale is cut to a whole number: 2.0 gives
                           // at_scale_2. Scales that share a whole part, such as 1.0 and 1.5,
                           // would get the same name, which GoogleTest rejects.
                           return "at_scale_" + std::to_string(int(info.param));
                         });

// ---- Mouse areas ----

using panel::test::ClickAreaCase;

class AreaTest : public testing::TestWithParam<ClickAreaCase> {};

TEST_P(AreaTest, ClickSendsItsEventOnce) { panel::test::expect_click_sends_its_event_once("autopilot_panel", GetParam()); }

// In speed mode, so that the speed keys keep their events while updates run.
TEST_P(AreaTest, HoldRepeatsOnlyTheSteppingAreas) {
  panel::test::expect_hold_repeats_only_stepping_areas("autopilot_panel", GetParam(), {set(token::ApSpeedHold, 1)});
}

// The last field says whether holding the button repeats the event. It is true for the eight
// stepping areas and false for the seven that switch something, where a repeat would flip the mode
// back and forth. Event 0 marks the four spots where no event is expected, among them 32.5,
// between the two halves of the left knob.
INSTANTIATE_TEST_SUITE_P(Areas, AreaTest,
                         testing::Values(ClickAreaCase{"lever switch", 161, 18, key_event::ApMaster, false},
                                         ClickAreaCase{"HDG", 63, 23, key_event::ApHeading, false},
                                         ClickAreaCase{"SPD", 131, 23, key_event::ApSpeedHold, false},
                                         ClickAreaCase{"Mach", 132, 46, key_event::ApMachHold, false},
                                         ClickAreaCase{"NAV", 108, 23, key_event::ApNav, false},
                                         ClickAreaCase{"step up", 64, 45, key_event::ApVerticalSpeedUp, true},
                                         ClickAreaCase{"step down", 86, 45, key_event::ApVerticalSpeedDown, true},
                                         ClickAreaCase{"YD", 109, 46, key_event::YawDamper, false},
                                         ClickAreaCase{"ALT", 86, 23, key_event::ApAltitude, false},
                                         ClickAreaCase{"left knob, left half", 25, 53, key_event::ApHeadingBugDown, true},
                                         ClickAreaCase{"left knob, right half", 39, 53, key_event::ApHeadingBugUp, true},
                                         ClickAreaCase{"left knob, between its halves", 32.5, 53, 0, false},
                                         ClickAreaCase{"right knob, left half", 156, 54, key_event::ApAltitudeDown, true},
                                         ClickAreaCase{"right knob, right half", 170, 54, key_event::ApAltitudeUp, true},
                                         ClickAreaCase{"speed up key", 7, 198, key_event::ApSpeedUp, true},
                                         ClickAreaCase{"speed down key", 8, 211, key_event::ApSpeedDown, true},
                                         ClickAreaCase{"a keypad key", 93, 100, 0, false},
                                         ClickAreaCase{"the screen", 40, 120, 0, false},
                                         ClickAreaCase{"a letter key", 23, 172, 0, false}),
                         panel::test::click_area_name);

// ---- Failures ----

TEST(AutopilotPanel, Keys20And21HideAllButTheBackground) {
  for (const std::string& key :
       std::vector<std::string>{fail_action(failure_key::PowerLost), fail_action(failure_key::AnnunciatorPower)}) {
    SCOPED_TRACE(key);
    // Speed and heading modes are switched on first, so that there are lit elements to hide. The
    // failure is set before the update, which is when it takes effect on the elements.
    const json r = probe({set(token::ApSpeedHold, 1), set(token::ApHeading, 1), key, "update"});
    EXPECT_TRUE(element(r, 1).at("drawn").get<bool>());
    for (int i = 2; i <= ElementCount; ++i) EXPECT_FALSE(element(r, i).at("drawn").get<bool>()) << "element " << i;
  }
}

TEST(AutopilotPanel, Key3FreezesTheAltAndSpeedModeElementsWhileMachModeIsStillWritten) {
  // The first update lights the elements while everything works. Only then does the failure come,
  // together with the opposite token values, so after the second update a frozen element still
  // shows 1 and a live one shows its new value.
  const json r = probe({set(token::ApAltitude, 1), set(token::ApSpeedHold, 1), set(token::ApMachHold, 1),
                        set(token::ApSelectedSpeed, 250), set(token::ApSelectedMach, 0.8), "update",
                        fail_action(failure_key::AirData), set(token::ApAltitude, 0), set(token::ApSpeedHold, 0),
                        set(token::ApMachHold, 0), set(token::ApHeading, 1), "update", "click:7,198"});
  // These six belong to altitude, speed and Mach hold. Frozen means drawn with the old state,
  // unlike the power failures, which stop the drawing.
  for (int i : {AltDotEl, MachDotEl, SpdDotEl, AltButtonEl, MachButtonEl, SpdButtonEl}) {
    EXPECT_TRUE(element(r, i).at("drawn").get<bool>()) << "element " << i;
    EXPECT_EQ(state(r, i), 1) << "frozen element " << i;
  }
  // Elements without the freeze follow their tokens.
  EXPECT_EQ(state(r, HdgDotEl), 1);
  // Heading was switched on after the failure, so state 1 here can only come from the second
  // update.
  EXPECT_EQ(state(r, HdgButtonEl), 1);
  // The SPD button's callback ran under the freeze: Mach mode.
  EXPECT_EQ(text(r, SpeedWindowEl), ".80");
  // The keys follow the mode too, even though the SPD button itself still shows as pressed.
  EXPECT_EQ(events(r), std::vector<uint32_t>{key_event::ApMachUp});
}

TEST(AutopilotPanel, RepairedKey3FollowsTheTokensAgain) {
  // The update under the failure leaves the altitude elements at their old state 1. The repair
  // alone is not relied on to refresh them: another update follows it before the states are read.
  const json r = probe({set(token::ApAltitude, 1), "update", fail_action(failure_key::AirData),
                        set(token::ApAltitude, 0), "update", repair_action(failure_key::AirData), "update"});
  EXPECT_EQ(state(r, AltDotEl), 0);
  EXPECT_EQ(state(r, AltButtonEl), 0);
}

// ---- Bitmaps ----

class AutopilotBitmaps : public testing::Test {
 protected:
  // Runs before each test, so every test reads its bitmaps from a module of its own.
  void SetUp() override {
    module_ = panel::ModuleFile::open(panel::resolve_module("autopilot_panel", panel::default_module_dir()));
  }
  const panel::Bitmap& bitmap(int32_t id) const {
    const panel::Bitmap* b = module_->bitmap(id);
    // Throwing turns a missing id into a failed test that names the bitmap, where returning the
    // reference would dereference a null pointer.
    if (!b) throw std::runtime_error("no bitmap " + panel::hex_id(id));
    return *b;
  }
  // Whether `b` equals the background's pixels at (x, y).
  bool is_background_at(const panel::Bitmap& b, int x, int y) const {
    // The position is in background pixels, and the whole of `b` has to fit inside the 175 by 220
    // background. The lever, for example, starts at 150 and is 23 wide, so it ends at 173.
    const panel::Bitmap& bg = bitmap(0x1000);
    for (int j = 0; j < b.height; ++j)
      for (int i = 0; i < b.width; ++i)
        if (b.at(i, j) != bg.at(x + i, y + j)) return false;
    return true;
  }
  std::unique_ptr<panel::ModuleFile> module_;
};

TEST_F(AutopilotBitmaps, SizesAndDepths) {
  // Each row gives the id, width, height and bits per pixel. Apart from the background and the
  // night layer, the ids come in pairs: state 0 and, one higher, state 1.
  const panel::test::BitmapSize rows[] = {
      {0x1000, 175, 220, 8}, {0x1010, 175, 220, 8}, {0x1100, 23, 26, 24}, {0x1101, 23, 26, 24},
      {0x1400, 20, 17, 24},  {0x1401, 20, 17, 24},  {0x1500, 20, 17, 24}, {0x1501, 20, 17, 24},
      {0x1600, 20, 17, 24},  {0x1601, 20, 17, 24},  {0x1700, 20, 17, 24}, {0x1701, 20, 17, 24},
      {0x1800, 20, 17, 24},  {0x1801, 20, 17, 24},  {0x1900, 20, 17, 24}, {0x1901, 20, 17, 24},
      {0x2000, 20, 17, 24},  {0x2001, 20, 17, 24},  {0x2010, 20, 17, 24}, {0x2011, 20, 17, 24},
      {0x3000, 8, 8, 24},    {0x3001, 8, 8, 24},    {0x4000, 10, 9, 24},  {0x4001, 10, 9, 24},
  };
  panel::test::expect_bitmap_sizes(*module_, rows);
}

TEST_F(AutopilotBitmaps, TheBackgroundShowsEverywhere) {
  // A pixel of 0 is the key colour and would be a hole in the picture. The assertion stops at the
  // first one instead of reporting up to 38,500.
  for (uint32_t p : bitmap(0x1000).pixels) ASSERT_NE(p, 0u);
}

TEST_F(AutopilotBitmaps, ReleasedStatesAreTheBackground) {
  struct Row {
    int32_t id;
    frame::Point at;
  };
  // Each position must match where its element stands on the panel. Because a released cap equals
  // the background, drawing no bitmap at all looks the same as state 0.
  const Row rows[] = {{0x1400, layout::HdgCap},    {0x1500, layout::SpdCap},      {0x1600, layout::MachCap},
                      {0x1700, layout::NavCap},    {0x1800, layout::StepUpCap},   {0x1900, layout::StepDownCap},
                      {0x2000, layout::YdCap},     {0x2010, layout::AltCap},      {0x1100, {150, 5}},
                      {0x3000, {115, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(panel::hex_id(row.id));
    EXPECT_TRUE(is_background_at(bitmap(row.id), row.at.x, row.at.y));
    // State 1 has to differ from the background, or switching the element on would change nothing
    // on the panel.
    EXPECT_FALSE(is_background_at(bitmap(row.id + 1), row.at.x, row.at.y));
  }
}

TEST_F(AutopilotBitmaps, PressedCapsRiseAndShowTheRecessBelow) {
  struct Row {
    int32_t id;
    // How many pixels the face moves up when pressed, which is also the height of the dark strip
    // it uncovers.
    int rows;
  };
  const Row caps[] = {{0x1400, 2}, {0x1500, 2}, {0x1600, 2}, {0x1700, 2},
                      {0x1800, 1}, {0x1900, 1}, {0x2000, 1}, {0x2010, 2}};
  // The caps are 20 by 17, and the outermost rows and columns are the rim, which is left out of
  // both checks. With a rise of 2, pressed rows 1 to 13 must equal released rows 3 to 15, and rows
  // 14 and 15 are the strip. With a rise of 1 the strip is row 15 alone.
  for (const Row& cap : caps) {
    SCOPED_TRACE(panel::hex_id(cap.id));
    const panel::Bitmap& released = bitmap(cap.id);
    const panel::Bitmap& pressed = bitmap(cap.id + 1);
    // Inside the recess's rim, the face stands `rows` higher.
    for (int y = 1; y + cap.rows < 16; ++y)
      for (int x = 1; x < 19; ++x) ASSERT_EQ(pressed.at(x, y), released.at(x, y + cap.rows)) << x << "," << y;
    for (int y = 16 - cap.rows; y < 16; ++y)
      for (int x = 1; x < 19; ++x) {
        const uint32_t p = pressed.at(x, y);
        // Dark, but never 0: the key colour would let the background's released cap show through
        // the strip.
        ASSERT_NE(p, 0u);
        // The three channels together must stay below 3 * 48 = 144, so a pixel may lean towards
        // one colour and still count as dark.
        ASSERT_LT(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF), 3u * 0x30) << "a dark strip";
      }
  }
}

TEST_F(AutopilotBitmaps, LeverTipStandsTwoPixelsHigherWhenOn) {
  const panel::Bitmap& off = bitmap(0x1100);
  const panel::Bitmap& on = bitmap(0x1101);
  // The brightest row of the lever's end, in the middle column.
  auto brightest_row = [](const panel::Bitmap& b) {
    int best = 0;
    uint32_t best_sum = 0;
    for (int y = 0; y < b.height; ++y) {
      // Column 11 is the middle of the 23 columns, 0 to 22.
      const uint32_t p = b.at(11, y);
      const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      // The strict comparison keeps the topmost row when several are equally bright, so both
      // bitmaps are measured by the same edge.
      if (sum > best_sum) best_sum = sum, best = y;
    }
    return best;
  };
  // Rows count downwards, so a positive difference means that the tip stands higher when on.
  EXPECT_EQ(brightest_row(off) - brightest_row(on), 2);
}

TEST_F(AutopilotBitmaps, LampAndDotColours) {
  auto count = [](const panel::Bitmap& b, uint32_t rgb) {
    int n = 0;
    // The comparison yields true or false, which adds 1 or 0.
    for (uint32_t p : b.pixels) n += p == rgb;
    return n;
  };
  EXPECT_EQ(count(bitmap(0x3000), 0x00FF00), 0);
  EXPECT_GE(count(bitmap(0x3001), 0x00FF00), 20);
  // All 90 pixels of the unlit dot are key colour, which is why it can lie over the Mach dot
  // without hiding it.
  EXPECT_EQ(count(bitmap(0x4000), 0), 10 * 9);
  const panel::Bitmap& dot = bitmap(0x4001);
  for (uint32_t rgb : {0x00FF80u, 0x008000u, 0x004040u, 0x080808u}) EXPECT_GT(count(dot, rgb), 0) << std::hex << rgb;
  // The four counts add up to the whole bitmap, so the lit dot holds no other colour and no
  // key-colour hole.
  EXPECT_EQ(count(dot, 0x00FF80) + count(dot, 0x008000) + count(dot, 0x004040) + count(dot, 0x080808), 10 * 9);
}

TEST_F(AutopilotBitmaps, NightLayerCopiesTheDisplayUnitAndThePointerMarks) {
  const panel::Bitmap& night = bitmap(0x1010);
  const panel::Bitmap& bg = bitmap(0x1000);
  // The right and bottom edges are outside the box, so boxes that touch share no pixel.
  auto inside = [](frame::Box b, int x, int y) { return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height; };
  int marks = 0;
  for (int y = 0; y < night.height; ++y)
    for (int x = 0; x < night.width; ++x) {
      const uint32_t p = night.at(x, y);
      // A pixel of 0 is left open. Any other must copy the day background exactly at the same
      // place.
      if (p != 0) {
        ASSERT_EQ(p, bg.at(x, y)) << x << "," << y;
      }
      if (inside(layout::Screen, x, y)) {
        ASSERT_NE(p, 0u) << "the screen, " << x << "," << y;
      }
      if (y < 88 && p != 0) {
        // Above the display unit only the knobs' green pointer marks show.
        ASSERT_TRUE(inside(layout::LeftKnob, x, y) || inside(layout::RightKnob, x, y)) << x << "," << y;
        // Only green against red is compared, which allows for shaded pixels at the edge of a
        // mark.
        ASSERT_GT((p >> 8) & 0xFF, (p >> 16) & 0xFF) << "green, " << x << "," << y;
        ++marks;
      }
    }
  // Counted over both knobs together. Without this minimum, a night layer with nothing above row
  // 88 would pass the checks in the loop.
  EXPECT_GE(marks, 2 * 8);
  // The speed keys are lit at night.
  EXPECT_NE(night.at(layout::SpeedUpKey.x + 6, layout::SpeedUpKey.y + 6), 0u);
  // Sampled six pixels in from the key's corner, to land on the key and not on its edge.
  EXPECT_NE(night.at(layout::SpeedDownKey.x + 6, layout::SpeedDownKey.y + 6), 0u);
}

TEST_F(AutopilotBitmaps, TheScreenIsTheTextBoxesFill) {
  // The text boxes paint their own fill over the screen. If the bitmap's colour differed even
  // slightly, each box would stand out as a patch.
  const panel::Bitmap& bg = bitmap(0x1000);
  // Around the windows and under the dots the screen is the boxes' own fill.
  for (auto [x, y] : {std::pair{30, 99}, std::pair{60, 131}, std::pair{3, 150}, std::pair{78, 96}})
    EXPECT_EQ(bg.at(x, y), layout::ScreenRgb) << x << "," << y;
}

}  // namespace
