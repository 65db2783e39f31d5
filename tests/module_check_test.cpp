// `panel check` names a gauge maker's mistake: one gauge per mistake
// (tests/modules/mistakes.cpp), checked through the real path (the module's
// worker walks it, its trial runs it, the panel's process checks what they
// say), each told in one line naming the element or entry. What the host
// does not refuse is a warning (exit 0) unless --strict (exit 2); what it
// refuses stays refused, by its name rather than by its symptom.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/load/module_folder.h"
#include "support.h"

namespace panel {
namespace {

std::string mistake_module(const std::string& mistake) {
  return test::test_module_dir() + "/mistakes/mistake_" + mistake + ".so";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Mistake {
  std::string name;  // the module's mistake, as tests/modules/CMakeLists.txt builds it
  std::string line;  // what check says of it, after "panel: PATH: "
  bool refused;      // refused today already (then by this line)
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

const Mistake Mistakes[] = {
    {"calibration_not_rising", "element 2: calibration row 3 (value 30) does not rise from row 2 (value 50)", false},
    {"rows_anticlockwise",
     "element 2: calibration rows 1 to 3 run anticlockwise, against the scale's direction (rows are listed as the needle "
     "turns clockwise)",
     false},
    {"row_count_beyond_table", "element 2: its calibration declares 4 rows, but its table NeedleRows holds 3", false},
    {"child_list_not_ended", "the child list of element 1 is not ended: it runs into element 4", true},
    {"failure_list_not_ended", "the failure list of element 3 is not ended: it runs into element 4", false},
    {"mouse_list_not_ended", "the mouse area list is not ended: it runs into element 4", false},
    {"mouse_box_outside", "mouse area 2: its box (0, 30, 20 x 20) reaches outside the gauge (40 x 40)", false},
    {"unknown_help_id", "mouse area 1: help id 0xABFF has no tooltip text (neither the host's nor the module's own)", false},
    {"unknown_token", "element 2: token 9999 is not a variable the host supplies (it reads 0)", false},
    {"unknown_key_event", "mouse area 2: key event 0x1FFFF is not one the host performs", false},
    {"string_overrun", "element 5 wrote more than its 3 characters (on the trial's values, every variable 0)", false},
    {"needle_nan", "element 2: its needle callback gives NaN on the trial's values (every variable 0)", false},
    {"icon_infinity", "element 3: its icon callback gives an infinity (+inf) on the trial's values (every variable 0)", false},
};

class CheckNamesTheMistake : public testing::TestWithParam<Mistake> {};

TEST_P(CheckNamesTheMistake, InOneLineAsAWarningOrTheRefusalItWas) {
  const Mistake& m = GetParam();
  const std::string file = mistake_module(m.name);
  const auto r = test::run_panel({"check", file});
  const std::string expected = "panel: " + file + ": " + (m.refused ? "" : "warning: ") + m.line;
  EXPECT_EQ(lines_of(r.err), std::vector<std::string>{expected});
  EXPECT_EQ(r.status, m.refused ? 2 : 0) << r.err;
  if (!m.refused) {
    EXPECT_NE(r.out.find(file + ": ok with warnings: gauge \"Mistakes\""), std::string::npos) << r.out;
  }
}

TEST_P(CheckNamesTheMistake, RefusesUnderStrict) {
  const Mistake& m = GetParam();
  const std::string file = mistake_module(m.name);
  const auto r = test::run_panel({"check", "--strict", file});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"panel: " + file + ": " + m.line});
}

INSTANTIATE_TEST_SUITE_P(Mistakes, CheckNamesTheMistake, testing::ValuesIn(Mistakes),
                         [](const testing::TestParamInfo<Mistake>& info) { return info.param.name; });

TEST(CheckNamesTheMistake, TheSameGaugeWithoutAMistakeIsOkEvenUnderStrict) {
  const std::string file = mistake_module("none");
  const auto r = test::run_panel({"check", "--strict", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(file + ": ok: gauge \"Mistakes\""), std::string::npos) << r.out;
}

// The shipped gauges declare what their descriptions give: two of them
// reach a little past their edges, and nothing else is told of any.
TEST(CheckNamesTheMistake, ShippedModulesAreWarnedOfTheirMouseBoxesBeyondTheirEdgesOnly) {
  const auto files = find_module_files(test::module_dir());
  ASSERT_FALSE(files.empty());
  std::vector<std::string> args{"check"};
  args.insert(args.end(), files.begin(), files.end());
  const auto r = test::run_panel(args);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string dir = test::module_dir() + "/";
  EXPECT_EQ(lines_of(r.err),
            (std::vector<std::string>{
                "panel: " + dir + "autopilot_panel.so: warning: mouse area 33: its box (150, 40, 26 x 28) reaches outside the gauge (175 x 220)",
                "panel: " + dir + "autopilot_panel.so: warning: mouse area 35: its box (164, 40, 13 x 28) reaches outside the gauge (175 x 220)",
                "panel: " + dir + "radar_height.so: warning: mouse area 2: its box (0, 0, 73 x 69) reaches outside the gauge (68 x 68)",
            }));
}

}  // namespace
}  // namespace panel
