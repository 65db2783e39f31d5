// The radio management display through its built module file, loaded and
// driven by the host: the decoded frequencies, code and distance, the
// highlighted digit groups, the stepping areas, failures and bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "avionics/radio_panel/radio_panel_bitmaps.h"
#include "frame/failure_keys.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/load/module_file.h"
#include "host/probe/probe.h"
#include "tests/click_areas.h"
#include "tests/gauge_report.h"
#include "tests/picture.h"

namespace {

using namespace frame;
using nlohmann::json;
using panel::test::fail_action;
using panel::test::set_text;

// Two bitmaps (1 and 2), six value strings (3 to 8) and twelve fixed labels (9 to 20) make 20.
// Element numbers start at 1, so code that indexes elements() or display() subtracts 1.
constexpr int ElementCount = 20;
// Element numbers in tree order.
constexpr int Vor1El = 3, DmeEl = 4, Vor2El = 5, AtcEl = 6, NdbEl = 7, VhfEl = 8;
// The fixed labels run from here to ElementCount, in the order of the list in FixedLabelsAndRules.
constexpr int FirstLabelEl = 9;

// The actions run in the order given. Tests that look at shown values end their list with
// "update", so that the report reflects what was set before it.
json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "radio_panel", .actions = actions});
}

using panel::test::element;
const auto text = panel::test::text_of;
const auto set = panel::test::set_action;

// The token goes out in decimal and the value in hex without leading zeros, so 0x0810 becomes
// "0x810", the same number. The longest result is 4 + 10 + 3 + 8 characters and the terminator, 26
// bytes, well inside the buffer.
std::string set_raw(uint32_t token, uint32_t raw) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "set:%u=0x%X", unsigned(token), raw);
  return buffer;
}

// ---- Declarations ----

TEST(RadioPanel, ModuleFileChecksClean) {
  const std::string path = panel::resolve_module("radio_panel", panel::default_module_dir());
  // Comparing with an empty list rather than testing a flag makes a failure print the problems
  // themselves.
  EXPECT_EQ(panel::ModuleFile::problems(path), std::vector<std::string>{});
}

// No action runs here, so what is checked comes from the declarations and not from any update.
TEST(RadioPanel, DeclaresTheGaugeAndItsChain) {
  const json r = probe({});
  EXPECT_EQ(r.at("gauge"), "RMS");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), radio_panel::DefaultWidthMm);
  EXPECT_EQ(r.at("size"), json::array({radio_panel::PanelSize.width, radio_panel::PanelSize.height}));
  // A fatal check, because the loop below asks for elements by number up to ElementCount.
  ASSERT_EQ(r.at("elements").size(), size_t(ElementCount));
  EXPECT_EQ(element(r, 1).at("resource"), radio_panel::BackgroundBitmap);
  EXPECT_EQ(element(r, 2).at("resource"), radio_panel::OverlayBitmap);
  for (int i = 1; i <= ElementCount; ++i) {
    // Element 1 must name parent 0, element 2 parent 1, and so on up to element 20 under 19. An
    // element added in the middle shifts the numbers of those after it, and the constants at the
    // top must follow.
    EXPECT_EQ(element(r, i).at("parent"), i - 1) << "one chain, element " << i;
    EXPECT_EQ(element(r, i).at("kind"), i <= 2 ? "static" : "string") << "element " << i;
  }
}

TEST(RadioPanel, FixedLabelsAndRules) {
  const json r = probe({"update"});
  // Entry i belongs to element 9 + i, so "VHF" is element 9 and the closing "1" element 20. A new
  // label needs a change here, in the loop's bound and in ElementCount.
  const char* labels[] = {"VHF", "NDB", "ATC", "VOR", "DME", "VOR", "- - - - - -", "- - - - - -",
                          "- - - - - -", "- - - - - -", "2", "1"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(text(r, FirstLabelEl + i), labels[i]) << "element " << FirstLabelEl + i;
}

// ---- Decoded values ----

struct BcdCase {
  // Written in hex because four bits hold one shown digit: 0x1850 carries the digits 1, 8, 5 and
  // 0.
  uint32_t raw;
  const char* text;
};
// GoogleTest finds PrintTo by the argument's type and uses it in failure messages. std::hex stays
// in force on a stream, so std::dec restores it for whatever is printed next.
void PrintTo(const BcdCase& c, std::ostream* os) { *os << "0x" << std::hex << c.raw << std::dec << " shows \"" << c.text << "\""; }

struct Frequency {
  const char* name;
  int token;
  int element;
};
void PrintTo(const Frequency& f, std::ostream* os) { *os << f.name; }

class FrequencyTest : public testing::TestWithParam<std::tuple<Frequency, BcdCase>> {};

// The leading 1 is not in the variable: 0x3595 gives the digits 3, 5, 9 and 5, shown as "1" + "35"
// + "." + "95".
TEST_P(FrequencyTest, ShowsOneAndFourDigits) {
  const auto [f, c] = GetParam();
  const json r = probe({set_raw(f.token, c.raw), "update"});
  EXPECT_EQ(text(r, f.element), c.text) << f.name;
}

// Combine pairs the three radios with all eleven values, 33 runs. One unreadable digit among the
// lowest four blanks all four places, as 0x185F shows, while the leading 1 and the point stay.
INSTANTIATE_TEST_SUITE_P(
    Radios, FrequencyTest,
    testing::Combine(testing::Values(Frequency{"VHF", token::ComFrequency, VhfEl},
                                     Frequency{"VOR 1", token::Nav1Frequency, Vor1El},
                                     Frequency{"VOR 2", token::Nav2Frequency, Vor2El}),
                     testing::Values(BcdCase{0x1850, "118.50"}, BcdCase{0x0810, "108.10"}, BcdCase{0x3595, "135.95"},
                                     BcdCase{0x0000, "100.00"}, BcdCase{0x9999, "199.99"}, BcdCase{0x0001, "100.01"},
                                     // Digits above the fourth are not shown.
                                     BcdCase{0xFFFF1850, "118.50"},
                                     // A digit of 10 to 15 cannot be read: dashes in every digit place.
                                     BcdCase{0x1A50, "1--.--"}, BcdCase{0x185F, "1--.--"}, BcdCase{0xF000, "1--.--"},
                                     BcdCase{0xFFFF, "1--.--"})));

class NdbTest : public testing::TestWithParam<BcdCase> {};
TEST_P(NdbTest, ShowsTheLowestThreeDigits) {
  // The ADF signal and bearing get values of their own so that a text built from either of them
  // instead of the frequency would not match.
  const json r = probe(
      {set_raw(token::NdbFrequency, GetParam().raw), set(token::AdfSignal, 7), set(token::AdfBearing, 9), "update"});
  EXPECT_EQ(text(r, NdbEl), GetParam().text);
}
// Leading zeros are kept, so 0x0005 shows "005", where the DME window pads with spaces. Just the
// three shown digits decide between figures and dashes: 0xF123 is readable, 0x0A00 is not.
INSTANTIATE_TEST_SUITE_P(Kilohertz, NdbTest,
                         testing::Values(BcdCase{0x0344, "344"}, BcdCase{0x1234, "234"}, BcdCase{0x0000, "000"},
                                         BcdCase{0x0005, "005"}, BcdCase{0x0040, "040"},
                                         BcdCase{0xFFFFF999, "999"},
                                         // The fourth digit is not shown, so it may be anything.
                                         BcdCase{0xF123, "123"},
                                         BcdCase{0x0A00, "---"}, BcdCase{0x00F0, "---"}, BcdCase{0x000C, "---"}));

class AtcTest : public testing::TestWithParam<BcdCase> {};
TEST_P(AtcTest, ShowsFourDigits) {
  const json r = probe({set_raw(token::TransponderCode, GetParam().raw), "update"});
  EXPECT_EQ(text(r, AtcEl), GetParam().text);
}
// The low 16 bits make the code, so 0x12345670 shows "5670". A digit above 9 in any of the four
// places turns the whole code into dashes.
INSTANTIATE_TEST_SUITE_P(Code, AtcTest,
                         testing::Values(BcdCase{0x1200, "1200"}, BcdCase{0x7777, "7777"}, BcdCase{0x0000, "0000"},
                                         BcdCase{0x0007, "0007"}, BcdCase{0x0700, "0700"},
                                         BcdCase{0x12345670, "5670"}, BcdCase{0x000A, "----"},
                                         BcdCase{0xB000, "----"}, BcdCase{0x0E00, "----"}));

struct DmeCase {
  double nm;
  const char* text;
};
// The quotes make the padding visible in a failure message: "  5" and "5" are different results
// here.
void PrintTo(const DmeCase& c, std::ostream* os) { *os << c.nm << " shows \"" << c.text << "\""; }
class DmeTest : public testing::TestWithParam<DmeCase> {};
TEST_P(DmeTest, ShowsWholeMilesInThreeCharacters) {
  // The distance goes in as a floating-point number, unlike the frequencies and the code, which
  // set_raw writes as digit patterns.
  const json r = probe({set(token::DmeDistance, GetParam().nm), "update"});
  EXPECT_EQ(text(r, DmeEl), GetParam().text);
}
// The expected texts fix the order of steps: drop the fraction (42.99 gives 42, not 43), keep the
// low 16 bits, then stop at 999. Taking the limit first would turn 65578 into 999 instead of 42.
// The rows from 2^31 upwards matter because converting such a double straight to a 32-bit signed
// integer is undefined in C++. Above 2^53 a double holds no odd whole numbers, hence the step of 2
// in the row that shows "  2".
INSTANTIATE_TEST_SUITE_P(Miles, DmeTest,
                         testing::Values(DmeCase{5.7, "  5"}, DmeCase{123, "123"}, DmeCase{0, "  0"},
                                         DmeCase{42.99, " 42"}, DmeCase{999.9, "999"},
                                         // Beyond three digits the window stops at its top figure.
                                         DmeCase{1000, "999"}, DmeCase{65535, "999"},
                                         // Only the low 16 bits count: 65536 is 0, -1 is 65535.
                                         DmeCase{65536, "  0"}, DmeCase{65536 + 42, " 42"}, DmeCase{-1, "999"},
                                         // However large the whole number: 2^31 - 1 keeps 65535, 2^32 + 5.7
                                         // keeps 5, 2^53 + 600 keeps 600, 1e12 keeps 4096, 1e300 keeps 0.
                                         DmeCase{2147483647.0, "999"}, DmeCase{2147483648.0, "  0"},
                                         DmeCase{4294967301.7, "  5"}, DmeCase{-4294967295.0, "  1"},
                                         DmeCase{9007199254740992.0, "  0"}, DmeCase{9007199254741592.0, "600"},
                                         DmeCase{9007199254740994.0, "  2"}, DmeCase{1e12, "999"}, DmeCase{1e300, "  0"},
                                         // Not a finite number: no whole number, shown as 0.
                                         DmeCase{std::nan(""), "  0"}, DmeCase{std::numeric_limits<double>::infinity(), "  0"},
                                         DmeCase{-std::numeric_limits<double>::infinity(), "  0"}));

// The callbacks read exactly the first four bytes of an integer-typed
// value; the host leaves the other four as they were, here made dirty.
TEST(RadioPanel, BytesBeyondTheFirstFourAreIgnored) {
  struct Row {
    int token;
    int element;
    uint32_t raw;
    const char* text;
  };
  // The raw values are all readable, so a wrong text points to the extra bytes and not to a digit
  // that turned into dashes.
  const Row rows[] = {{token::ComFrequency, VhfEl, 0x1850, "118.50"},
                      {token::Nav1Frequency, Vor1El, 0x0810, "108.10"},
                      {token::Nav2Frequency, Vor2El, 0x3595, "135.95"},
                      {token::TransponderCode, AtcEl, 0x7700, "7700"},
                      {token::NdbFrequency, NdbEl, 0x0344, "344"}};
  // A session keeps one loaded module across its runs, which lets the test write into the module's
  // own variables between two updates.
  panel::ProbeSession session({.module = "radio_panel"});
  for (const Row& row : rows) session.run(set_raw(row.token, row.raw));
  session.run("update");
  for (const Row& row : rows) {
    // Element numbers start at 1 and the array at 0. The cast holds for elements 3 to 20, which
    // are strings; elements 1 and 2 are bitmaps.
    auto* s = reinterpret_cast<frame::StringElement*>(session.module().elements()[size_t(row.element - 1)].element);
    // Confirms that slot 0 belongs to this row's variable before its bytes are overwritten.
    ASSERT_EQ(s->variables[0].token, uint32_t(row.token));
    // Bytes 4 to 7 are filled after the first update, so the second one works on a dirty value. A
    // callback that read all eight bytes would take in the 0xA5 pattern and could not arrive at
    // row.raw.
    std::memset(s->variables[0].value.bytes + 4, 0xA5, 4);
  }
  session.run("update");
  for (const Row& row : rows) {
    SCOPED_TRACE("token " + std::to_string(row.token));
    auto* s = reinterpret_cast<frame::StringElement*>(session.module().elements()[size_t(row.element - 1)].element);
    // The premise: the fetch wrote the first four bytes only.
    EXPECT_EQ(s->variables[0].value.bytes[7], 0xA5);
    const panel::ElementDisplay& d = session.gauge().display()[size_t(row.element - 1)];
    EXPECT_EQ(d.text, row.text);
    EXPECT_EQ(d.value, double(row.raw));  // the raw 32-bit value
  }
}

// Whatever the variables hold, every text stays within its declared length.
TEST(RadioPanel, ExtremeValuesKeepEveryTextInItsWindow) {
  panel::ProbeSession session({.module = "radio_panel"});
  std::vector<std::string> warnings;
  // Installed before the first run, so the warnings of all updates below collect in one list,
  // which is compared once at the end.
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  // Five bit patterns times five distances give 25 updates on one session, the five integer
  // variables sharing the pattern. The patterns take in all zeros, all nines and unreadable
  // digits; the distances take in negative, huge and not-a-number values.
  for (uint32_t raw : {0x00000000u, 0xFFFFFFFFu, 0xAAAAAAAAu, 0x99999999u, 0x0000FFFFu}) {
    for (uint32_t t :
         {token::ComFrequency, token::Nav1Frequency, token::Nav2Frequency, token::TransponderCode, token::NdbFrequency})
      session.run(set_raw(t, raw));
    for (double nm : {-1e300, -1.0, 1e300, 99999.0, std::nan("")}) {
      session.run(set(token::DmeDistance, nm));
      session.run("update");
      // Checked after each update, since the next one replaces the texts.
      panel::test::expect_texts_within_length(session);
    }
  }
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// ---- Highlights ----

struct HighlightCase {
  // The number handed to the "select:" action.
  uint32_t selection;
  int element;  // 0: no string highlights
  // First and last character, both included, counted from 0. In "118.50" the range {0, 2} is
  // "118", {3, 5} is ".50" and {4, 5} is "50".
  std::vector<std::pair<int, int>> ranges;
};
void PrintTo(const HighlightCase& c, std::ostream* os) { *os << "selection " << c.selection; }

class HighlightTest : public testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightTest, MarksTheGroupUnderTuning) {
  const HighlightCase c = GetParam();
  // All six values are set to readable ones, so that the strings have their full figures whichever
  // group is selected.
  const json r = probe({set_text(token::ComFrequency, "0x1850"), set_text(token::Nav1Frequency, "0x0810"),
                        set_text(token::Nav2Frequency, "0x3595"), set_text(token::TransponderCode, "0x1200"),
                        set_text(token::NdbFrequency, "0x0344"), set(token::DmeDistance, 12),
                        "select:" + std::to_string(c.selection), "update"});
  // Starts at 3 because the two bitmaps hold no text. Going through all the strings also catches a
  // highlight that lands on the wrong one.
  for (int i = 3; i <= ElementCount; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    // An empty array, not null: that is what a string without a highlight must report. It stays
    // empty for the strings the case does not name.
    json expected = json::array();
    if (i == c.element)
      for (auto [first, last] : c.ranges) expected.push_back({first, last});
    EXPECT_EQ(element(r, i).at("highlight"), expected);
  }
}

// The VHF's fraction group takes in the decimal point, {3, 5}, while both VORs start after it, {4,
// 5}. Selections 10 to 13 mark transponder character selection - 10. The NDB splits "344" into
// "34" for 19 and "4" for 20.
INSTANTIATE_TEST_SUITE_P(
    Selections, HighlightTest,
    testing::Values(HighlightCase{0, 0, {}}, HighlightCase{4, VhfEl, {{0, 2}}}, HighlightCase{5, VhfEl, {{3, 5}}},
                    HighlightCase{6, Vor1El, {{0, 2}}}, HighlightCase{7, Vor1El, {{4, 5}}},
                    HighlightCase{8, Vor2El, {{0, 2}}}, HighlightCase{9, Vor2El, {{4, 5}}},
                    HighlightCase{10, AtcEl, {{0, 0}}}, HighlightCase{11, AtcEl, {{1, 1}}},
                    HighlightCase{12, AtcEl, {{2, 2}}}, HighlightCase{13, AtcEl, {{3, 3}}},
                    HighlightCase{19, NdbEl, {{0, 1}}}, HighlightCase{20, NdbEl, {{2, 2}}},
                    // The NDB's fourth character does not exist: nothing lights.
                    HighlightCase{21, NdbEl, {}}, HighlightCase{14, 0, {}}, HighlightCase{3, 0, {}}));

// ---- Mouse areas ----

using panel::test::ClickAreaCase;

// Both tests below run for all 22 rows of the suite, so one row fixes the event of a spot as well
// as how it behaves when held.
class AreaTest : public testing::TestWithParam<ClickAreaCase> {};

TEST_P(AreaTest, ClickSendsItsEventOnce) { panel::test::expect_click_sends_its_event_once("radio_panel", GetParam()); }

// The transponder's digits step once per press; every other area repeats.
TEST_P(AreaTest, HoldRepeatsAllButTheTransponderDigits) {
  panel::test::expect_hold_repeats_only_stepping_areas("radio_panel", GetParam());
}

// The two numbers after the name are a point on the 80 by 150 gauge, then come the event and
// whether holding repeats it. The last three rows, on the distance, a label and a rule, carry
// event 0. Moving an area in the gauge means moving its point here.
INSTANTIATE_TEST_SUITE_P(Areas, AreaTest,
                         testing::Values(ClickAreaCase{"VHF whole down", 29, 24, key_event::ComWholeDown, true},
                                         ClickAreaCase{"VHF whole up", 41, 24, key_event::ComWholeUp, true},
                                         ClickAreaCase{"VHF fraction down", 52, 24, key_event::ComFractionDown, true},
                                         ClickAreaCase{"VHF fraction up", 62, 24, key_event::ComFractionUp, true},
                                         ClickAreaCase{"NDB first digit", 41, 44, key_event::NdbDigit1Up, true},
                                         ClickAreaCase{"NDB second digit", 52, 44, key_event::NdbDigit2Up, true},
                                         ClickAreaCase{"NDB third digit", 63, 44, key_event::NdbDigit3Up, true},
                                         ClickAreaCase{"ATC first digit", 31, 81, key_event::TransponderDigit1Up, false},
                                         ClickAreaCase{"ATC second digit", 43, 81, key_event::TransponderDigit2Up, false},
                                         ClickAreaCase{"ATC third digit", 55, 81, key_event::TransponderDigit3Up, false},
                                         ClickAreaCase{"ATC fourth digit", 67, 81, key_event::TransponderDigit4Up, false},
                                         ClickAreaCase{"VOR 2 whole down", 39, 99, key_event::Nav2WholeDown, true},
                                         ClickAreaCase{"VOR 2 whole up", 51, 99, key_event::Nav2WholeUp, true},
                                         ClickAreaCase{"VOR 2 fraction down", 61, 99, key_event::Nav2FractionDown, true},
                                         ClickAreaCase{"VOR 2 fraction up", 70, 99, key_event::Nav2FractionUp, true},
                                         ClickAreaCase{"VOR 1 whole down", 38, 130, key_event::Nav1WholeDown, true},
                                         ClickAreaCase{"VOR 1 whole up", 50, 130, key_event::Nav1WholeUp, true},
                                         ClickAreaCase{"VOR 1 fraction down", 60, 130, key_event::Nav1FractionDown, true},
                                         ClickAreaCase{"VOR 1 fraction up", 69, 130, key_event::Nav1FractionUp, true},
                                         ClickAreaCase{"DME distance", 50, 114, 0, false},
                                         ClickAreaCase{"VHF label", 10, 10, 0, false},
                                         ClickAreaCase{"a dashed rule", 30, 56, 0, false}),
                         panel::test::click_area_name);

// ---- Pictures: the digits stand over the areas that step them ----

// Where the gauge shows the characters under tuning: the host draws them in
// the highlight colour (yellow, the only colour with red in it among the
// green), so their ink is found from the picture alone.
struct TunedInk {
  panel::test::Ink ink;
  panel::test::Rect box;  // the string's box
  // The string's background colour, which ink is told apart from. It is kept so that a caller can
  // measure another rectangle in the same way.
  uint32_t fill_rgb;
};
// The selection is made before the update, because the update puts the highlight into the display
// that is then drawn. The session is left with this selection. The element must be a string, 3 or
// higher, for the cast to hold.
TunedInk tuned_ink(panel::ProbeSession& session, int element, uint32_t selection, double scale) {
  session.run("select:" + std::to_string(selection));
  session.run("update");
  auto* s = reinterpret_cast<const frame::StringElement*>(session.module().elements()[size_t(element - 1)].element);
  const frame::Box box{s->header.position.x, s->header.position.y, s->box.width, s->box.height};
  const panel::test::Picture p =
      panel::test::draw_picture(session.module(), session.gauge().display(), scale, panel::Lighting::Day, box);
  // The box is in gauge units and stays so at any scale. The callers compare the ink's position
  // directly with mouse areas and click on it, without dividing by the scale.
  const panel::test::Rect r{double(box.x), double(box.y), double(box.width), double(box.height)};
  return {panel::test::ink_in(p, r, panel::test::ink_of_red(s->background_rgb)), r, s->background_rgb};
}

// The stepping areas that send `events`, joined into one box.
panel::test::Rect area_of(const panel::GaugeRunner& gauge, std::initializer_list<uint32_t> events) {
  // The starting edges lie far outside the gauge and the wrong way round, so the first matching
  // area replaces them all. Areas at x 10 and 15, 5 and 8 wide, would join to x 10, width 13. With
  // no match x0 stays above x1, which the check below reports.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const panel::ResolvedArea& a : gauge.mouse().areas())
    for (uint32_t e : events)
      if (a.child && a.key_event == e) {
        x0 = std::min(x0, a.x);
        y0 = std::min(y0, a.y);
        x1 = std::max(x1, a.x + a.width);
        y1 = std::max(y1, a.y + a.height);
      }
  // Not an ASSERT, because those need a function that returns void. After a failure the caller
  // still gets a rectangle, with a negative width.
  EXPECT_LT(x0, x1) << "the areas are declared";
  return {x0, y0, x1 - x0, y1 - y0};
}

// The click action gets whole units. Rounding down keeps the point in the unit it lies in, also
// left of or above zero, where a plain conversion to int would turn -0.5 into 0.
std::string click_at(double x, double y) {
  return "click:" + std::to_string(int(std::floor(x))) + "," + std::to_string(int(std::floor(y)));
}

// The parameter is the scale at which the gauge is drawn.
class RadioPicture : public testing::TestWithParam<double> {};

TEST_P(RadioPicture, EachTransponderDigitStandsInsideItsSteppingAreaAndAClickThereStepsIt) {
  using namespace frame;
  // Entry i belongs to the digit that selection 10 + i highlights; the loop below relies on this
  // order.
  const uint32_t digit_events[] = {key_event::TransponderDigit1Up, key_event::TransponderDigit2Up,
                                   key_event::TransponderDigit3Up, key_event::TransponderDigit4Up};
  panel::ProbeSession session({.module = "radio_panel"});
  session.run(set_raw(int(token::TransponderCode), 0x7654));
  for (uint32_t digit = 0; digit < 4; ++digit) {
    SCOPED_TRACE("digit " + std::to_string(digit + 1));
    const TunedInk t = tuned_ink(session, AtcEl, 10 + digit, GetParam());
    // Fatal, because the centre of no ink is no position to compare or click on.
    ASSERT_GT(t.ink.weight, 0) << "the digit shows in the highlight colour";
    const panel::test::Rect area = area_of(session.gauge(), {digit_events[digit]});
    EXPECT_TRUE(area.contains_x(t.ink.centre_x)) << t.ink.centre_x << " outside " << area.x << " to " << area.x + area.width;
    EXPECT_GE(t.ink.centre_y, area.y);
    // The lower edge is outside: a centre exactly at area.y + area.height would belong to whatever
    // lies below.
    EXPECT_LT(t.ink.centre_y, area.y + area.height);
    // The pilot clicks on the digit seen and steps that digit.
    const size_t sent = session.host().key_events().size();
    // The checks above let the test go on after a failure. Holding the click at the area's top
    // edge still tries the area when the ink's centre stands higher.
    session.run(click_at(t.ink.centre_x, std::max(t.ink.centre_y, area.y)));
    ASSERT_EQ(session.host().key_events().size(), sent + 1);
    EXPECT_EQ(session.host().key_events().back().id, digit_events[digit]);
  }
}

struct FrequencyAreas {
  const char* name;
  uint32_t token;
  int element;
  // Selections that highlight the part before the point and the part after it.
  uint32_t whole_selection, fraction_selection;
  // Events of the four stepping areas. The down and up areas of a part are joined, since its
  // figures stand over both.
  uint32_t whole_down, whole_up, fraction_down, fraction_up;
};
void PrintTo(const FrequencyAreas& f, std::ostream* os) { *os << f.name; }

class FrequencyPicture : public testing::TestWithParam<std::tuple<FrequencyAreas, double>> {};

TEST_P(FrequencyPicture, WholeAndFractionGroupsLieOverTheirAreas) {
  const auto [f, scale] = GetParam();
  panel::ProbeSession session({.module = "radio_panel"});
  session.run(set_raw(int(f.token), 0x1850));
  struct Group {
    const char* what;
    uint32_t selection;
    panel::test::Rect area;
  } groups[] = {{"whole part", f.whole_selection, area_of(session.gauge(), {f.whole_down, f.whole_up})},
                {"fraction", f.fraction_selection, area_of(session.gauge(), {f.fraction_down, f.fraction_up})}};
  for (const Group& g : groups) {
    SCOPED_TRACE(g.what);
    // Measures the group's ink in the whole box of the string, the total against which the share
    // over the area is taken below.
    const TunedInk t = tuned_ink(session, f.element, g.selection, scale);
    // Also guards the division by this weight further down.
    ASSERT_GT(t.ink.weight, 0);
    EXPECT_TRUE(g.area.contains_x(t.ink.centre_x)) << t.ink.centre_x << " outside " << g.area.x << " to "
                                                   << g.area.x + g.area.width;
    // Nearly all of the group's ink lies over its area, and its figures
    // stand over most of the area rather than beside it.
    panel::test::Rect over = g.area;
    // The area keeps its sides but takes the string's full height, so that just a sideways shift
    // of the figures lowers the share, not figures taller than the area.
    over.y = t.box.y;
    over.height = t.box.height;
    // tuned_ink hands back measurements and not its picture, so the same state is drawn once more
    // to measure a second rectangle.
    session.run("select:" + std::to_string(g.selection));
    session.run("update");
    const panel::test::Picture p = panel::test::draw_picture(
        session.module(), session.gauge().display(), scale, panel::Lighting::Day,
        {int(t.box.x), int(t.box.y), int(t.box.width), int(t.box.height)});
    const double inside = panel::test::ink_in(p, over, panel::test::ink_of_red(t.fill_rgb)).weight;
    EXPECT_GE(inside / t.ink.weight, 0.8) << "of the group's ink over its area";
    // Width shared by the ink and the area. Ink from 40 to 58 over an area from 38 to 60 shares 18
    // of 22 units, 0.82, and passes. If the two lie apart the result is negative and fails.
    const double covered = std::min(t.ink.right, g.area.x + g.area.width) - std::max(t.ink.left, g.area.x);
    EXPECT_GE(covered / g.area.width, 0.55) << "of the area under the group's figures: " << t.ink.left << " to "
                                            << t.ink.right;
  }
}

// Three radios at three scales, nine runs. The selections and events must belong to the radio on
// the same row, or its ink is sought over another radio's areas.
INSTANTIATE_TEST_SUITE_P(
    Radios, FrequencyPicture,
    testing::Combine(
        testing::Values(
            FrequencyAreas{"VHF", frame::token::ComFrequency, VhfEl, 4, 5, frame::key_event::ComWholeDown,
                           frame::key_event::ComWholeUp, frame::key_event::ComFractionDown,
                           frame::key_event::ComFractionUp},
            FrequencyAreas{"VOR1", frame::token::Nav1Frequency, Vor1El, 6, 7, frame::key_event::Nav1WholeDown,
                           frame::key_event::Nav1WholeUp, frame::key_event::Nav1FractionDown,
                           frame::key_event::Nav1FractionUp},
            FrequencyAreas{"VOR2", frame::token::Nav2Frequency, Vor2El, 8, 9, frame::key_event::Nav2WholeDown,
                           frame::key_event::Nav2WholeUp, frame::key_event::Nav2FractionDown,
                           frame::key_event::Nav2FractionUp}),
        testing::Values(1.0, 2.0, 3.0)),
    [](const testing::TestParamInfo<std::tuple<FrequencyAreas, double>>& info) {
      // GoogleTest takes letters, digits and underscores in these names and wants them unique,
      // hence "VOR1" without a space. The scale is cut to a whole number, so 1.5 beside 1.0 would
      // give the same name twice.
      return std::string(std::get<0>(info.param).name) + "_at_scale_" + std::to_string(int(std::get<1>(info.param)));
    });

// The dashed rule's box reaches into the VOR 1 frequency's box below it;
// drawn later, its fill still leaves the frequency's figures whole.
TEST_P(RadioPicture, TheRuleAboveVor1LeavesItsFiguresWhole) {
  panel::ProbeSession session({.module = "radio_panel"});
  session.run(set_raw(int(frame::token::Nav1Frequency), 0x1850));
  session.run("update");
  auto* s = reinterpret_cast<const frame::StringElement*>(session.module().elements()[size_t(Vor1El - 1)].element);
  const frame::Box box{s->header.position.x, s->header.position.y, s->box.width, s->box.height};
  // A copy, so that switching elements off for the comparison leaves the session's own display as
  // it was.
  std::vector<panel::ElementDisplay> alone = session.gauge().display();
  // Leaves the background and the VOR 1 string, giving the frequency as it looks with nothing
  // drawn over it.
  for (panel::ElementDisplay& d : alone) d.drawn = d.index == 1 || d.index == Vor1El;
  const auto whole = panel::test::draw_picture(session.module(), session.gauge().display(), GetParam(),
                                               panel::Lighting::Day, box);
  const auto expected = panel::test::draw_picture(session.module(), alone, GetParam(), panel::Lighting::Day, box);
  // Both pictures cover just the VOR 1 box, so a single pixel changed there by the rule, or by any
  // other element, is a failure.
  EXPECT_EQ(whole.pixels, expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(Scales, RadioPicture, testing::Values(1.0, 2.0, 3.0),
                         [](const testing::TestParamInfo<double>& info) {
                           return "at_scale_" + std::to_string(int(info.param));
                         });

// ---- Failures ----

TEST(RadioPanel, Key20HidesAllButTheBackground) {
  // The frequency is set as well, so the VHF string has a value to show and is still hidden.
  const json r = probe({set_text(token::ComFrequency, "0x1850"), fail_action(failure_key::PowerLost), "update"});
  EXPECT_TRUE(element(r, 1).at("drawn").get<bool>());
  for (int i = 2; i <= ElementCount; ++i) EXPECT_FALSE(element(r, i).at("drawn").get<bool>()) << "element " << i;
}

TEST(RadioPanel, ListedKeysWithoutEffectChangeNothing) {
  // Selection 5 highlights the VHF fraction, so a failure that removed the highlight would show as
  // a difference too.
  const std::vector<std::string> setup = {set_text(token::ComFrequency, "0x1850"),
                                          set_text(token::Nav1Frequency, "0x0810"),
                                          set_text(token::Nav2Frequency, "0x3595"),
                                          set_text(token::TransponderCode, "0x1200"),
                                          set_text(token::NdbFrequency, "0x0344"),
                                          set(token::DmeDistance, 12),
                                          "select:5",
                                          "update"};
  const json healthy = probe(setup);
  for (const std::string& key :
       std::vector<std::string>{fail_action(failure_key::Adf), fail_action(failure_key::Com),
                                fail_action(failure_key::NavDme), fail_action(failure_key::Transponder)}) {
    std::vector<std::string> actions = setup;
    // Goes in after the first set action, so the failure is already in force when the other values
    // arrive and at both updates.
    actions.insert(actions.begin() + 1, key);
    // The same VHF value once more, followed by another update: the end state must equal the
    // healthy run although the failure was active throughout.
    actions.push_back(set_text(token::ComFrequency, "0x1850"));
    actions.push_back("update");
    // Compares the full report of all elements, which covers texts, highlights and whether each is
    // drawn.
    EXPECT_EQ(probe(actions).at("elements"), healthy.at("elements")) << key;
  }
}

// ---- Bitmaps ----

TEST(RadioPanel, BothBitmapsAreEntirelyKeyColour) {
  // Opens the module file directly and runs no gauge: the bitmaps are checked as stored, not as
  // drawn.
  auto module = panel::ModuleFile::open(panel::resolve_module("radio_panel", panel::default_module_dir()));
  EXPECT_EQ(module->bitmaps().size(), 2u);
  for (int32_t id : {radio_panel::BackgroundBitmap, radio_panel::OverlayBitmap}) {
    const panel::Bitmap* b = module->bitmap(id);
    // Fatal, since the pointer is used on the next lines.
    ASSERT_NE(b, nullptr) << panel::hex_id(id);
    EXPECT_EQ(b->width, radio_panel::PanelSize.width);
    EXPECT_EQ(b->height, radio_panel::PanelSize.height);
    EXPECT_EQ(b->depth, 24);
    // The key colour is pixel value 0. Stopping at the first wrong pixel keeps a bad bitmap from
    // printing up to 80 x 150 = 12000 failures.
    for (uint32_t p : b->pixels) ASSERT_EQ(p, 0u);
  }
}

}  // namespace
