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

// Feeds hand-written lines to the parser and checks the problem reported, the values left behind
// and the counters. The mapping is parsed once and shared, and signed_line puts its signature into
// the texts, so they need not know it. Two tokens read the property /l, so a line carries three
// fields after the signature but yields four values. Single lines go through parse_line, whole
// packets through parse_packet, and the signature is compared between mappings that differ in one
// respect.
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

// The line with {sig} standing for the small mapping's signature.
std::string signed_line(std::string line) {
  // The five characters of the placeholder are replaced until none is left, so a packet of several
  // lines gets the signature in each.
  for (size_t at; (at = line.find("{sig}")) != std::string::npos;) line.replace(at, 5, small().signature);
  return line;
}

struct LineCase {
  const char* name;
  std::string line;
  LineProblem problem;
  std::vector<double> values;  // for a good line
};

// FarTooLong has no signature and still counts as Long, so the length is judged before the
// signature. The text x is a valid lock value that matches neither hold. An empty last field is
// still a field: with its tab the line is good, without it the line is Short.
const LineCase LineCases[] = {
    {"Good", "{sig}\t120.5\t1\tdg-heading-hold", LineProblem::None, {120.5, 1, 1, 0}},
    {"GoodWithACarriageReturn", "{sig}\t0\t0\tnav1-hold\r", LineProblem::None, {0, 0, 0, 1}},
    {"GoodWithAnEmptyLock", "{sig}\t10\t0\t", LineProblem::None, {10, 0, 0, 0}},
    {"Short", "{sig}\t120.5\t1", LineProblem::Short, {}},
    {"Empty", "", LineProblem::Short, {}},
    {"Long", "{sig}\t120.5\t1\tx\t4", LineProblem::Long, {}},
    {"FarTooLong", std::string(MaxLineBytes + 1, '1'), LineProblem::Long, {}},
    {"GarbledNumber", "{sig}\t12o.5\t1\tx", LineProblem::Garbled, {}},
    {"GarbledBytes", "{sig}\t120\t1\t\xff\xfe", LineProblem::Garbled, {}},
    {"ControlCharacter", "{sig}\t120\t1\tx\x01", LineProblem::Garbled, {}},
    {"Infinity", "{sig}\tinf\t1\tx", LineProblem::Garbled, {}},
    {"OutOfRange", "{sig}\t5000\t1\tx", LineProblem::OutOfRange, {}},
    {"AnotherMappingsSignature", "m00000000\t120.5\t1\tdg-heading-hold", LineProblem::OtherMapping, {}},
    {"NoSignature", "120.5\t1\tdg-heading-hold", LineProblem::OtherMapping, {}},
    {"TheSignatureAlone", "{sig}", LineProblem::Short, {}},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, AreTakenWholeOrNotAtAll) {
  const LineCase& c = GetParam();
  // The sevens are a marker that no good case produces, so a refused line that wrote even one
  // value would show.
  std::vector<double> values = {7, 7, 7, 7};
  EXPECT_EQ(parse_line(signed_line(c.line), small(), values), c.problem);
  EXPECT_EQ(values, c.problem == LineProblem::None ? c.values : std::vector<double>({7, 7, 7, 7}));
}

INSTANTIATE_TEST_SUITE_P(Parser, Lines, ::testing::ValuesIn(LineCases), [](const auto& info) { return std::string(info.param.name); });

TEST(Packets, EveryLineIsCountedAndTheLastGoodOneWins) {
  std::vector<double> values;
  LineCounts counts;
  // Six lines go in: two good, 'bad', an empty one, 9999 above the range's 2000, and one signed
  // m0. The newline at the end starts no seventh line, or short_lines would be 2.
  EXPECT_TRUE(parse_packet(signed_line("{sig}\t1\t0\tx\n{sig}\t2\t1\tx\nbad\n\n{sig}\t9999\t0\tx\nm0\t1\t1\tx\n"), small(),
                           values, counts));
  EXPECT_EQ(values, std::vector<double>({2, 1, 0, 0}));
  EXPECT_EQ(counts.good, 2u);
  EXPECT_EQ(counts.short_lines, 1u) << "the empty line";
  EXPECT_EQ(counts.other_mapping, 2u) << "'bad' and m0's";
  EXPECT_EQ(counts.other_signature, "m0");
  EXPECT_EQ(counts.out_of_range, 1u);
  EXPECT_EQ(counts.bad(), 4u);
}

// The signature follows what the lines mean: a property, its type, its
// place in the line or a conversion changed gives another one.
TEST(Signature, ChangesWithEveryPropertyAndConversion) {
  const std::string base = "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\n[[token]]\nname = \"altitude\"\nproperty = \"/b\"\n";
  const std::string variants[] = {
      "[[token]]\nname = \"airspeed\"\nproperty = \"/b\"\n[[token]]\nname = \"altitude\"\nproperty = \"/a\"\n",
      "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\nscale = 2.0\n[[token]]\nname = \"altitude\"\nproperty = \"/b\"\n",
      "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\ntype = \"int\"\n[[token]]\nname = \"altitude\"\nproperty = \"/b\"\n",
      "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\nrange = [0, 10]\n[[token]]\nname = \"altitude\"\nproperty = \"/b\"\n",
      "[[token]]\nname = \"airspeed\"\nproperty = \"/a\"\n[[token]]\nname = \"altitude\"\nproperty = \"/c\"\n",
  };
  const std::string signature = parse_mapping(base, "base.toml").signature;
  // The file name differs here too, so the signature must not depend on it.
  EXPECT_EQ(parse_mapping(base + "[protocol]\nrate_hz = 20\n", "same.toml").signature, signature)
      << "the rate changes nothing a line means";
  for (const std::string& v : variants) EXPECT_NE(parse_mapping(v, "variant.toml").signature, signature) << v;
}

TEST(Packets, TheFuzzEntryTakesAnyBytes) {
  // Nothing is expected but a return without a crash. The length given with the three NUL bytes is
  // needed, since a plain literal would end at the first one.
  const std::string odd[] = {"", "\n\n\n", std::string(70000, '\t'), std::string("\0\0\0", 3), "1e308\t-1e308\n"};
  for (const std::string& s : odd) parse_flightgear_packet(s);
}

}  // namespace
}  // namespace panel::testing
