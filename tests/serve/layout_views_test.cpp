// A layout's named groups of gauges ([[view]]), which a browser shows on
// their own (/?view=NAME): read, and refused in one line when wrong.
#include <gtest/gtest.h>

#include <string>

#include "host/panel/layout.h"

namespace panel {
namespace {

// A valid layout that places clock first and radio_panel second; each test appends its views to
// it. The final line break matters, because the refused texts begin directly with [[view]], which
// needs a line of its own.
const std::string Panel = R"([panel]
width = 400
height = 300
background = "#000000"

[[gauge]]
module = "clock"
x = 0
y = 0
width = 100

[[gauge]]
module = "radio_panel"
x = 100
y = 0
width = 100
)";

TEST(LayoutViews, AreReadWithTheirGaugesInOrder) {
  const Layout l = parse_layout(Panel + R"(
[[view]]
name = "radios"
gauges = ["radio_panel", "clock"]

[[view]]
name = "time-1"
gauges = ["clock"]
)", "views.toml");
  ASSERT_EQ(l.views.size(), 2u);
  EXPECT_EQ(l.views[0].name, "radios");
  // The order is the one the view lists, the reverse of the order in which the layout places the
  // two gauges.
  EXPECT_EQ(l.views[0].gauges, (std::vector<std::string>{"radio_panel", "clock"}));
  EXPECT_EQ(l.views[1].name, "time-1");
}

// One faulty view: text is appended to the valid layout, and problem is a fragment that the error
// message must contain.
struct BadView {
  const char* name;
  std::string text;
  std::string problem;
};
void PrintTo(const BadView& c, std::ostream* os) { *os << c.name; }

class LayoutViewsRefused : public testing::TestWithParam<BadView> {};

// Reaching FAIL means that the parser threw nothing. An exception of another type is not caught
// here, and GoogleTest reports it as a failure as well.
TEST_P(LayoutViewsRefused, InOneLineNamingTheProblem) {
  try {
    parse_layout(Panel + GetParam().text, "views.toml");
    FAIL() << "accepted";
  } catch (const LayoutError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(GetParam().problem), std::string::npos) << what;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file name given to the parser.
    EXPECT_EQ(what.rfind("views.toml:", 0), 0u) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

// Each row breaks one rule, so the fragment shows which check refused it. In a_name_twice both
// views are valid alone and only the second use of x is wrong; an unknown key is refused, not
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutViewsRefused,
    testing::Values(BadView{"a_gauge_not_placed", "[[view]]\nname = \"x\"\ngauges = [\"airspeed_mach\"]\n", "does not place"},
                    BadView{"a_gauge_twice", "[[view]]\nname = \"x\"\ngauges = [\"clock\", \"clock\"]\n", "twice"},
                    BadView{"no_gauges", "[[view]]\nname = \"x\"\ngauges = []\n", "at least one"},
                    BadView{"gauges_not_a_list", "[[view]]\nname = \"x\"\ngauges = \"clock\"\n", "a list"},
                    BadView{"a_name_with_a_slash", "[[view]]\nname = \"a/b\"\ngauges = [\"clock\"]\n", "letters, digits"},
                    BadView{"an_empty_name", "[[view]]\nname = \"\"\ngauges = [\"clock\"]\n", "letters, digits"},
                    BadView{"a_name_twice", "[[view]]\nname = \"x\"\ngauges = [\"clock\"]\n[[view]]\nname = \"x\"\ngauges = [\"clock\"]\n",
                            "named already"},
                    BadView{"no_name", "[[view]]\ngauges = [\"clock\"]\n", "name"},
                    BadView{"an_unknown_key", "[[view]]\nname = \"x\"\ngauges = [\"clock\"]\nscale = 2\n", "scale"}),
    [](const testing::TestParamInfo<BadView>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace panel
