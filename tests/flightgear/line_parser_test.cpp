// FlightGear's lines: good ones give every mapped token its value, and a
// short, long, garbled or out-of-range one is counted and changes nothing.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/flightgear/line_parser.h"

namespace panel::testing {
namespace {

using namespace flightgear;

const Mapping& small() {
  static const Mapping m = parse_mapping(R"(
[[token]]
name = "airspeed"
property = "/a"
range = [-100, 2000]
[[token]]
name = "gear_handle"
property = "/g"
type = "bool"
conversion = "boolean"
[[token]]
name = "ap_heading"
property = "/l"
type = "string"
conversion = "match"
match = "dg-heading-hold"
[[token]]
name = "ap_nav"
property = "/l"
type = "string"
conversion = "match"
match = "nav1-hold"
)",
                                         "small.toml");
  return m;
}

struct LineCase {
  const char* name;
  std::string line;
  LineProblem problem;
  std::vector<double> values;  // for a good line
};

const LineCase LineCases[] = {
    {"Good", "120.5\t1\tdg-heading-hold", LineProblem::None, {120.5, 1, 1, 0}},
    {"GoodWithACarriageReturn", "0\t0\tnav1-hold\r", LineProblem::None, {0, 0, 0, 1}},
    {"GoodWithAnEmptyLock", "10\t0\t", LineProblem::None, {10, 0, 0, 0}},
    {"Short", "120.5\t1", LineProblem::Short, {}},
    {"Empty", "", LineProblem::Short, {}},
    {"Long", "120.5\t1\tx\t4", LineProblem::Long, {}},
    {"FarTooLong", std::string(MaxLineBytes + 1, '1'), LineProblem::Long, {}},
    {"GarbledNumber", "12o.5\t1\tx", LineProblem::Garbled, {}},
    {"GarbledBytes", "120\t1\t\xff\xfe", LineProblem::Garbled, {}},
    {"ControlCharacter", "120\t1\tx\x01", LineProblem::Garbled, {}},
    {"Infinity", "inf\t1\tx", LineProblem::Garbled, {}},
    {"OutOfRange", "5000\t1\tx", LineProblem::OutOfRange, {}},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreTakenWholeOrNotAtAll) {
  const LineCase& c = GetParam();
  std::vector<double> values = {7, 7, 7, 7};
  EXPECT_EQ(parse_line(c.line, small(), values), c.problem);
  EXPECT_EQ(values, c.problem == LineProblem::None ? c.values : std::vector<double>({7, 7, 7, 7}));
}

INSTANTIATE_TEST_SUITE_P(Parser, Lines, ::testing::ValuesIn(LineCases), [](const auto& info) { return std::string(info.param.name); });

TEST(Packets, EveryLineIsCountedAndTheLastGoodOneWins) {
  std::vector<double> values;
  LineCounts counts;
  EXPECT_TRUE(parse_packet("1\t0\tx\n2\t1\tx\nbad\n\n9999\t0\tx\n", small(), values, counts));
  EXPECT_EQ(values, std::vector<double>({2, 1, 0, 0}));
  EXPECT_EQ(counts.good, 2u);
  EXPECT_EQ(counts.short_lines, 2u) << "'bad' and the empty line";
  EXPECT_EQ(counts.out_of_range, 1u);
  EXPECT_EQ(counts.bad(), 3u);
}

TEST(Packets, TheFuzzEntryTakesAnyBytes) {
  const std::string odd[] = {"", "\n\n\n", std::string(70000, '\t'), std::string("\0\0\0", 3), "1e308\t-1e308\n"};
  for (const std::string& s : odd) parse_flightgear_packet(s);
}

}  // namespace
}  // namespace panel::testing
