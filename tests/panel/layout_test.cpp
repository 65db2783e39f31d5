// The layout format: what a file says, how big each gauge comes out, and what
// is wrong with a file (by line).
#include <string>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "host/panel/layout.h"

namespace panel::testing {
namespace {

TEST(LayoutFormat, ReadsThePanelShapesLabelsAndGauges) {
  FixtureFiles files;
  const std::string path = files.write("panel.toml", R"([panel]
width = 800
height = 400
background = "#3B4045"

[[shape]]
kind = "rect"
x = 10
y = 20
width = 300
height = 200
colour = "#2a2e32"
radius = 8

[[shape]]
kind = "line"
x = 0
y = 300
x2 = 800
y2 = 300
colour = "#ffffff"
line_width = 2

[[label]]
text = "ENGINES"
x = 160
y = 24
size = 10
align = "centre"

[[gauge]]
module = "airspeed_mach"
x = 20
y = 30
width = 180

[[gauge]]
module = "clock"
x = 220
y = 30
width_mm = 40

[[gauge]]
module = "voltmeter"
x = 400
y = 30
)");
  const Layout layout = load_layout(path);
  EXPECT_EQ(layout.path, path);
  EXPECT_EQ(layout.width, 800);
  EXPECT_EQ(layout.height, 400);
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
  // without them the commas inside Colour{...} would split the macro's arguments.
  EXPECT_EQ(layout.background, (Colour{0x3B, 0x40, 0x45}));
  EXPECT_EQ(layout.pixels_per_mm, 3) << "the default";

  // ASSERT rather than EXPECT, because the lines below index into the vector; a wrong count must
  // end the test here instead of reading past the end.
  ASSERT_EQ(layout.shapes.size(), 2u);
  EXPECT_EQ(layout.shapes[0].kind, PanelShape::Kind::Rect);
  EXPECT_EQ(layout.shapes[0].width, 300);
  EXPECT_EQ(layout.shapes[0].radius, 8);
  EXPECT_EQ(layout.shapes[0].colour, (Colour{0x2a, 0x2e, 0x32}));
  EXPECT_EQ(layout.shapes[0].line, 6);
  EXPECT_EQ(layout.shapes[1].kind, PanelShape::Kind::Line);
  EXPECT_EQ(layout.shapes[1].x2, 800);
  EXPECT_EQ(layout.shapes[1].line_width, 2);

  ASSERT_EQ(layout.labels.size(), 1u);
  EXPECT_EQ(layout.labels[0].text, "ENGINES");
  EXPECT_EQ(layout.labels[0].align, PanelLabel::Align::Centre);
  EXPECT_EQ(layout.labels[0].colour, (Colour{255, 255, 255})) << "white unless said";
  EXPECT_EQ(layout.labels[0].size, 10);

  ASSERT_EQ(layout.gauges.size(), 3u);
  EXPECT_EQ(layout.gauges[0].module, "airspeed_mach");
  EXPECT_EQ(layout.gauges[0].line, 31);
  // Comparing addresses shows that find returns a pointer to the element inside layout.gauges
  // rather than to a copy. A module that the layout does not place gives a null pointer, so
  // callers have to check for it.
  EXPECT_EQ(layout.find("clock"), &layout.gauges[1]);
  EXPECT_EQ(layout.find("rpm_left"), nullptr);

  // Width in pixels, in millimetres, or the module's default; height by the
  // background's aspect ratio.
  const GaugeSize asi = layout.size_of(layout.gauges[0], 57, 122, 120);
  // The arguments after the gauge are the module's default width in millimetres and its
  // background's width and height. This gauge gives width = 180, so the default of 57 mm plays no
  // part, and the height follows as 180 * 120 / 122, about 177.05.
  EXPECT_DOUBLE_EQ(asi.width, 180);
  EXPECT_DOUBLE_EQ(asi.height, 180.0 * 120 / 122);
  const GaugeSize clock = layout.size_of(layout.gauges[1], 68, 68, 66);
  // 40 mm from the file at 3 pixels per mm makes 120; the module's default of 68 mm would have
  // made 204.
  EXPECT_DOUBLE_EQ(clock.width, 120);
  EXPECT_DOUBLE_EQ(clock.height, 120.0 * 66 / 68);
  const GaugeSize volts = layout.size_of(layout.gauges[2], 27, 27, 15);
  // With no width in the file the default of 27 mm counts: 27 * 3 = 81 pixels wide, and 81 * 15 /
  // 27 = 45 high.
  EXPECT_DOUBLE_EQ(volts.width, 81);
  EXPECT_DOUBLE_EQ(volts.height, 45);
}

TEST(LayoutFormat, AGaugeMayGiveItsTooltip) {
  const Layout layout = parse_layout("[panel]\nwidth = 800\nheight = 400\nbackground = \"#000000\"\n[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\ntooltip = \"Cabin clock, \u00b0\"\n"
                                     "[[gauge]]\nmodule = \"voltmeter\"\nx = 100\ny = 1\n",
                                     "f.toml");
  ASSERT_EQ(layout.gauges.size(), 2u);
  EXPECT_EQ(layout.gauges[0].tooltip, "Cabin clock, \u00b0");
  // An empty tooltip can stand for "none given" without ambiguity, because a file that writes
  // tooltip = "" is rejected (see GaugeTooltipEmpty).
  EXPECT_EQ(layout.gauges[1].tooltip, "") << "none given";
}

// The gauge also ends exactly on the bottom edge, 300 + 100 = 400, which is accepted; the case
// GaugeReachingPastTheBottom goes one pixel further, to 401, and fails. By the background's
// proportions the height would have been 120 * 66 / 68, about 116.5.
TEST(LayoutFormat, AGivenHeightStretchesTheGauge) {
  const Layout layout = parse_layout(
      "[panel]\nwidth = 800\nheight = 400\nbackground = \"#000000\"\n"
      "[[gauge]]\nmodule = \"clock\"\nx = 10\ny = 300\nwidth = 120\nheight = 100\n",
      "f.toml");
  ASSERT_EQ(layout.gauges.size(), 1u);
  EXPECT_EQ(layout.gauges[0].height, 100);
  const GaugeSize clock = layout.size_of(layout.gauges[0], 68, 68, 66);
  EXPECT_DOUBLE_EQ(clock.width, 120);
  EXPECT_DOUBLE_EQ(clock.height, 100) << "the given height, not the background's proportions";
}

TEST(LayoutFormat, Colours) {
  EXPECT_EQ(parse_colour("#000000"), (Colour{0, 0, 0}));
  EXPECT_EQ(parse_colour("#CA9835"), (Colour{0xCA, 0x98, 0x35}));
  EXPECT_EQ(parse_colour("#ca9835"), (Colour{0xCA, 0x98, 0x35}));
  // The rejected forms are a missing '#', five digits, seven digits, a digit outside hexadecimal,
  // and text with no digits. parse_colour reports them through a result that tests false, not by
  // throwing, which leaves the message with file and line to its caller.
  for (const char* bad : {"CA9835", "#CA983", "#CA98355", "#CA98G5", "", "#"}) EXPECT_FALSE(parse_colour(bad)) << bad;
}

TEST(LayoutFormat, AMissingFileIsNamed) {
  try {
    load_layout("no/such/panel.toml");
    // Reached when nothing was thrown; FAIL records a fatal failure and returns from the test. An
    // exception of another type passes the handler below and is reported by googletest as a
    // failure too.
    FAIL();
  } catch (const LayoutError& e) {
    // The message has no line number, since there was no text in which to point at one.
    EXPECT_STREQ(e.what(), "no/such/panel.toml: no such file");
  }
}

// One rejected file. The name doubles as the suffix of the generated test's name, so it has to be
// unique in the table and made of letters, digits and underscores.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;  // after "f.toml:"
};

#define PANEL "[panel]\nwidth = 800\nheight = 400\nbackground = \"#000000\"\n"  // lines 1 to 4

const ErrorCase ErrorCases[] = {
    {"NoPanel", "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\n", "1: a layout needs a [panel] section"},
    {"PanelNotATable", "panel = 3\n", "1: panel must be a [panel] section"},
    {"PanelWithoutWidth", "[panel]\nheight = 400\nbackground = \"#000000\"\n", "1: the panel needs 'width'"},
    {"PanelWidthZero", "[panel]\nwidth = 0\nheight = 400\nbackground = \"#000000\"\n", "2: width must lie from 16 to 16384 panel pixels"},
    {"BadBackground", "[panel]\nwidth = 800\nheight = 400\nbackground = \"grey\"\n",
     "4: background must be a colour written #RRGGBB"},
    {"UnknownPanelKey", PANEL "scale = 2\n", "5: unknown key 'scale' in the panel"},
    {"UnknownTopLevelKey", PANEL "[window]\n", "5: unknown key 'window' in a layout"},
    {"GaugeWithoutModule", PANEL "\n[[gauge]]\nx = 1\ny = 1\n", "6: a gauge needs 'module'"},
    {"GaugeModuleNotAString", PANEL "[[gauge]]\nmodule = 5\nx = 1\ny = 1\n", "6: module must be a string"},
    {"GaugeModuleEmpty", PANEL "[[gauge]]\nmodule = \"\"\nx = 1\ny = 1\n", "6: module must name a module"},
    {"GaugeWithoutY", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\n", "5: a gauge needs 'y'"},
    {"GaugeOffThePanel", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 400\n", "8: y lies off the panel (0 to 400)"},
    {"GaugeLeftOfThePanel", PANEL "[[gauge]]\nmodule = \"clock\"\nx = -1\ny = 1\n", "7: x lies off the panel (0 to 800)"},
    {"GaugeReachingPastTheEdge", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 700\ny = 1\nwidth = 120\n",
     "9: the gauge reaches past the panel's right edge"},
    {"GaugeWithBothWidths", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nwidth = 100\nwidth_mm = 30\n",
     "10: a gauge has width or width_mm, not both"},
    {"GaugeWidthNegative", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nwidth_mm = -3\n",
     "9: width_mm must be more than 0"},
    {"GaugePlacedTwice",
     PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\n\n[[gauge]]\nmodule = \"clock\"\nx = 100\ny = 1\n",
     "11: module 'clock' is placed already (line 5)"},
    {"UnknownGaugeKey", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nrotation = 40\n",
     "9: unknown key 'rotation' in a gauge"},
    {"GaugeTooltipWithAControlCharacter", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\ntooltip = \"a\\u001bb\"\n",
     "9: a gauge's tooltip is 1 to 256 bytes of printable text (UTF-8 without control characters)"},
    {"GaugeTooltipEmpty", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\ntooltip = \"\"\n",
     "9: a gauge's tooltip is 1 to 256 bytes of printable text (UTF-8 without control characters)"},
    {"GaugeHeightZero", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nheight = 0\n",
     "9: height must lie from 1 to 16384 panel pixels"},
    {"GaugeReachingPastTheBottom", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 300\nheight = 101\n",
     "9: the gauge reaches past the panel's bottom edge"},
    {"UnknownShapeKind", PANEL "[[shape]]\nkind = \"circle\"\nx = 1\ny = 1\n",
     "6: unknown shape kind 'circle' (rect, frame or line)"},
    {"RectWithoutHeight", PANEL "[[shape]]\nkind = \"rect\"\nx = 1\ny = 1\nwidth = 3\ncolour = \"#000000\"\n",
     "5: a rect needs 'height'"},
    {"LineWithAWidth", PANEL "[[shape]]\nkind = \"line\"\nx = 1\ny = 1\nwidth = 3\n", "9: a line has x2 and y2, not width"},
    {"RectWithALineWidth",
     PANEL "[[shape]]\nkind = \"rect\"\nx = 1\ny = 1\nwidth = 3\nheight = 3\nline_width = 2\ncolour = \"#000000\"\n",
     "11: a filled rect has no line_width"},
    {"ShapeWithoutColour", PANEL "[[shape]]\nkind = \"frame\"\nx = 1\ny = 1\nwidth = 3\nheight = 3\n",
     "5: a shape needs 'colour'"},
    {"NegativeRadius",
     PANEL "[[shape]]\nkind = \"frame\"\nx = 1\ny = 1\nwidth = 3\nheight = 3\nradius = -1\ncolour = \"#000000\"\n",
     "11: radius must not be negative"},
    {"LabelWithoutText", PANEL "[[label]]\nx = 1\ny = 1\n", "5: a label needs 'text'"},
    {"LabelAlignedNowhere", PANEL "[[label]]\ntext = \"A\"\nx = 1\ny = 1\nalign = \"middle\"\n",
     "9: unknown alignment 'middle' (left, centre or right)"},
    {"LabelColourWrong", PANEL "[[label]]\ntext = \"A\"\nx = 1\ny = 1\ncolour = 255\n", "9: colour must be a string"},
    // Sizes and scales outside their ranges.
    {"PanelThreeBillionWide", "[panel]\nwidth = 3e9\nheight = 400\nbackground = \"#000000\"\n",
     "2: width must lie from 16 to 16384 panel pixels"},
    {"PanelOfTheLargestDoubles", "[panel]\nwidth = 1e308\nheight = 1e308\nbackground = \"#000000\"\n",
     "2: width must lie from 16 to 16384 panel pixels"},
    {"PanelNearTheLargestWholeNumber", "[panel]\nwidth = 800\nheight = 9200000000000000000\nbackground = \"#000000\"\n",
     "3: height must lie from 16 to 16384 panel pixels"},
    {"PanelTiny", "[panel]\nwidth = 1e-300\nheight = 400\nbackground = \"#000000\"\n",
     "2: width must lie from 16 to 16384 panel pixels"},
    {"PixelsPerMmHuge", PANEL "pixels_per_mm = 1e300\n", "5: pixels_per_mm must lie from 0.1 to 100"},
    {"GaugeWidthMmHuge", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nwidth_mm = 1e300\n",
     "9: width_mm must lie from 1 to 1000 mm"},
    {"GaugeWidthMmPastTheEdge", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 700\ny = 1\nwidth_mm = 50\n",
     "9: the gauge reaches past the panel's right edge"},
    {"GaugeWidthTiny", PANEL "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\nwidth = 1e-300\n",
     "9: width must lie from 1 to 16384 panel pixels"},
    {"ShapeFarAway", PANEL "[[shape]]\nkind = \"rect\"\nx = 1e300\ny = 1\nwidth = 3\nheight = 3\ncolour = \"#000000\"\n",
     "7: x must lie from -16384 to 16384 panel pixels"},
    {"ShapeRadiusHuge",
     PANEL "[[shape]]\nkind = \"frame\"\nx = 1\ny = 1\nwidth = 3\nheight = 3\nradius = 1e300\ncolour = \"#000000\"\n",
     "11: radius must lie from 0 to 16384 panel pixels"},
    {"LabelSizeHuge", PANEL "[[label]]\ntext = \"A\"\nx = 1\ny = 1\nsize = 1e300\n", "9: size must lie from 0 to 1024 panel pixels"},
    // Modules name files of the module folder only.
    {"GaugeModuleAPath", PANEL "[[gauge]]\nmodule = \"../../../../some/lib.so\"\nx = 1\ny = 1\n",
     "6: module '../../../../some/lib.so' is no module name (letters, digits, '_', '-' and '.'; a file of the module "
     "folder, named without its folder or \".so\")"},
    {"GaugeModuleAbsolute", PANEL "[[gauge]]\nmodule = \"/usr/lib/x\"\nx = 1\ny = 1\n",
     "6: module '/usr/lib/x' is no module name (letters, digits, '_', '-' and '.'; a file of the module folder, named "
     "without its folder or \".so\")"},
    {"GaugeModuleWithANewline", PANEL "[[gauge]]\nmodule = \"clo\\nck\"\nx = 1\ny = 1\n",
     "6: module 'clo\\nck' is no module name (letters, digits, '_', '-' and '.'; a file of the module folder, named "
     "without its folder or \".so\")"},
};
#undef PANEL

// googletest finds this overload through the argument's namespace and uses it to print the
// parameter; otherwise it would dump the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
class LayoutErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LayoutErrorTest, NamesTheFileTheLineAndTheProblem) {
  const ErrorCase& c = GetParam();
  FixtureFiles files;
  const std::string path = files.write("f.toml", c.text);
  try {
    load_layout(path);
    FAIL() << "accepted";
  } catch (const LayoutError& e) {
    // The whole message is compared, so a change of wording in the parser has to be made in the
    // table as well. The path comes from the fixture at run time, which is why the table leaves it
    // out.
    EXPECT_EQ(std::string(e.what()), path + ":" + c.message);
  }
}

// The last argument names the instances after their cases instead of by index, so that one case
// can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(LayoutFormat, TwentyThousandGaugesAreReadEachWithItsName) {
  std::string text = "[panel]\nwidth = 16384\nheight = 16384\nbackground = \"#000000\"\n";
  // The remainder keeps x between 0 and 15999, inside the panel's width of 16384; a plain i would
  // run off the panel and raise a different error.
  for (int i = 0; i < 20000; ++i)
    text += "[[gauge]]\nmodule = \"m" + std::to_string(i) + "\"\nx = " + std::to_string(i % 16000) + "\ny = 1\n";
  text += "[[gauge]]\nmodule = \"m7\"\nx = 1\ny = 1\n";
  try {
    parse_layout(text, "many.toml");
    FAIL() << "a module placed twice was accepted";
  } catch (const LayoutError& e) {
    EXPECT_STREQ(e.what(), "many.toml:80006: module 'm7' is placed already (line 33)");
  }
}

TEST(LayoutFormat, ASyntaxErrorIsToldWithItsLine) {
  try {
    parse_layout("[panel]\nwidth = 800\nheight = = 4\n", "broken.toml");
    FAIL();
  } catch (const LayoutError& e) {
    // rfind with position 0 can match only at the start, so this is a prefix test. The words after
    // the line number are left open, and the full message is printed if the prefix differs.
    EXPECT_EQ(std::string(e.what()).rfind("broken.toml:3: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace panel::testing
