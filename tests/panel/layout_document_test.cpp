// The layout document: a layout file read and written back as a person
// wrote it, edits that change only their own lines, and saving.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "host/panel/layout_document.h"
#include "line_diff.h"
#include "tests/test_names.h"

namespace panel::testing {
namespace {

// Opens layout files as LayoutDocument, applies batches of LayoutEdit and compares the text that
// results, line by line or byte by byte. One suite runs over each layout file; three tables of
// cases drive the suites for edits, refusals and unreadable files. An edit that is refused comes
// back from apply() as a message, with an empty string for success, while opening and saving
// report trouble by throwing LayoutError. Tests that save do so in a temporary folder, so the
// fixture files stay as they are.
const std::string FixtureDir = PANEL_LAYOUT_FIXTURES;
const std::string ShippedDir = PANEL_SHIPPED_DIR;

// Reads in binary so that carriage returns and a missing final newline survive the comparison. A
// file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every layout that ships, and the hand-written ones of the tests.
struct LayoutFile {
  std::string path;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutFile. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LayoutFile& f, std::ostream* out) { *out << std::filesystem::path(f.path).filename().string(); }

// Takes each entry of the fixture folder without looking at its extension, so whatever is put
// there must open as a layout. The iterator's order is unspecified; sorting keeps the order of the
// tests the same from run to run.
std::vector<LayoutFile> layout_files() {
  std::vector<LayoutFile> files{{ShippedDir + "/default_layout.toml"}};
  for (const auto& entry : std::filesystem::directory_iterator(FixtureDir)) files.push_back({entry.path().string()});
  std::sort(files.begin(), files.end(), [](const LayoutFile& a, const LayoutFile& b) { return a.path < b.path; });
  return files;
}

// The name comes from the file's stem alone, and GoogleTest wants names unique within a suite, so
// a fixture must not share its stem with the shipped layout.
std::string file_test_name(const ::testing::TestParamInfo<LayoutFile>& info) {
  return test::test_name(std::filesystem::path(info.param.path).stem().string());
}

class EveryLayoutFile : public ::testing::TestWithParam<LayoutFile> {};

TEST_P(EveryLayoutFile, ReadsAndWritesBackTheSameBytes) {
  const std::string original = file_text(GetParam().path);
  const LayoutDocument document = LayoutDocument::open(GetParam().path);
  EXPECT_EQ(document.text(), original);
  EXPECT_FALSE(document.modified());

  FixtureFiles files;
  // save_as changes the document it is called on, so a copy is saved and the original stays const.
  LayoutDocument copy = document;
  copy.save_as(files.path("copy.toml"));
  EXPECT_EQ(file_text(files.path("copy.toml")), original) << "saved unchanged";
  EXPECT_EQ(LayoutDocument::open(files.path("copy.toml")).text(), original);
}

TEST_P(EveryLayoutFile, ReadsAsTheLayoutReaderDoes) {
  const LayoutDocument document = LayoutDocument::open(GetParam().path);
  const Layout layout = load_layout(GetParam().path);
  // The three size checks are fatal because the loops below index both layouts with the same i.
  ASSERT_EQ(document.layout().gauges.size(), layout.gauges.size());
  ASSERT_EQ(document.layout().labels.size(), layout.labels.size());
  ASSERT_EQ(document.layout().shapes.size(), layout.shapes.size());
  for (size_t i = 0; i < layout.gauges.size(); ++i) {
    // The dereference needs the key to be present, and std::get throws if the value has another
    // type. Whole numbers such as x = 20 must therefore come back as double too.
    EXPECT_EQ(std::get<double>(*document.value({ItemKind::Gauge, i}, "x")), layout.gauges[i].x);
    EXPECT_EQ(std::get<std::string>(*document.value({ItemKind::Gauge, i}, "module")), layout.gauges[i].module);
  }
  for (size_t i = 0; i < layout.labels.size(); ++i)
    EXPECT_EQ(std::get<std::string>(*document.value({ItemKind::Label, i}, "text")), layout.labels[i].text);
}

// Moving any one item changes the one line its x is on, and nothing else.
TEST_P(EveryLayoutFile, MovingAnItemChangesOnlyTheLineOfItsX) {
  const LayoutDocument document = LayoutDocument::open(GetParam().path);
  const Layout& layout = document.layout();
  std::vector<ItemRef> items;
  for (size_t i = 0; i < layout.shapes.size(); ++i) items.push_back({ItemKind::Shape, i});
  for (size_t i = 0; i < layout.labels.size(); ++i) items.push_back({ItemKind::Label, i});
  for (size_t i = 0; i < layout.gauges.size(); ++i) items.push_back({ItemKind::Gauge, i});
  // Each item is moved in a fresh copy, so one move never shows up in the diff of the next.
  for (ItemRef item : items) {
    LayoutDocument edited = document;
    const double x = std::get<double>(*edited.value(item, "x"));
    // A gauge that would reach past the panel's right edge is refused, so the gauges in these
    // files need at least one unit of room on that side.
    ASSERT_EQ(edited.apply(LayoutEdit().set(item, "x", x + 1)), "");
    const std::string diff = line_diff(document.text(), edited.text());
    const std::vector<std::string> lines = lines_of(diff);
    // One changed line shows as two in the diff: the old one with a minus and the new one with a
    // plus.
    ASSERT_EQ(lines.size(), 2u) << diff;
    // Compares the line numbers only. In "-42: x = 20" the colon is at index 3, so substr(1, 3)
    // gives "42:"; the new line must begin with the same after its sign.
    EXPECT_EQ(lines[0].substr(1, lines[0].find(':')), lines[1].substr(1, lines[1].find(':'))) << diff;
    EXPECT_EQ(std::get<double>(*edited.value(item, "x")), x + 1);
  }
}

// The folder is listed when the test program runs, so a new fixture file joins the suite without a
// change here.
INSTANTIATE_TEST_SUITE_P(LayoutDocument, EveryLayoutFile, ::testing::ValuesIn(layout_files()), file_test_name);

// ---- Edits and the lines they change.

struct EditCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in the table.
  const char* name;
  const char* file;  // in the fixture folder
  // Fills an empty LayoutEdit. Several calls on it make one batch, which is applied as a whole.
  std::function<void(LayoutEdit&)> edit;
  const char* diff;  // line_diff of the file and the edited text
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
std::string edit_case_name(const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; }

// The index counts from 0 within one kind, in the order of the file. The same name therefore means
// different items in different files: Gauge0 is 'airspeed_mach' in commented.toml and 'clock' in
// inline_tables.toml.
const ItemRef Gauge0{ItemKind::Gauge, 0}, Gauge1{ItemKind::Gauge, 1}, Label0{ItemKind::Label, 0},
    Label1{ItemKind::Label, 1}, Label2{ItemKind::Label, 2}, Shape0{ItemKind::Shape, 0}, Shape1{ItemKind::Shape, 1};

// New values take the notation of the ones they replace: 45 over 40.0 is written 45.0, and 11 over
// 10.50 is written 11.00, but 20.5 over 20 gains the decimal it needs. A string in single quotes
// keeps them unless the new text holds an apostrophe. Added items copy the spacing and quoting of
// the file around them. Any change to a fixture file shifts the line numbers expected here.
const EditCase EditCases[] = {
    // A file of sections with comments.
    {"APanelValueKeepsTheCommentAfterIt", "commented.toml", [](LayoutEdit& e) { e.set_panel("height", 450); },
     "-5: height = 400        # the short side first\n+5: height = 450        # the short side first\n"},
    {"ANumberKeepsItsDecimals", "commented.toml", [](LayoutEdit& e) { e.set(Gauge1, "width_mm", 45); },
     "-50: width_mm = 40.0\n+50: width_mm = 45.0\n"},
    {"AFractionWhereAWholeNumberWas", "commented.toml", [](LayoutEdit& e) { e.set(Gauge0, "x", 20.5); },
     "-42: x = 20\n+42: x = 20.5\n"},
    {"AStringIsWrittenWithItsEscapes", "commented.toml", [](LayoutEdit& e) { e.set(Label0, "text", "say \"hi\""); },
     "-32: text = \"ENGINES\"\n+32: text = \"say \\\"hi\\\"\"\n"},
    {"AMissingKeyComesAfterTheSectionsLastKey", "commented.toml", [](LayoutEdit& e) { e.set(Gauge1, "height", 100); },
     "+51: height = 100\n"},
    {"AMissingKeyAfterAComment", "commented.toml", [](LayoutEdit& e) { e.set(Label0, "colour", "#ff0000"); },
     "+38: colour = \"#ff0000\"\n"},
    {"AKeyRemovedTakesItsLine", "commented.toml", [](LayoutEdit& e) { e.remove_key(Gauge0, "width"); },
     "-44: width = 180\n"},
    {"ASectionRemovedTakesTheBlankLineAfterIt", "commented.toml", [](LayoutEdit& e) { e.remove(Shape1); },
     "-22: [[shape]]\n-23: kind = \"line\"\n-24: x = 0\n-25: y = 300\n-26: x2 = 800\n-27: y2 = 300\n"
     "-28: colour = \"#ffffff\"\n-29: line_width = 1.5\n-30: \n"},
    {"ASectionRemovedKeepsTheCommentsAroundIt", "commented.toml", [](LayoutEdit& e) { e.remove(Gauge1); },
     "-46: [[gauge]]\n-47: module = \"clock\"\n-48: x = 220\n-49: y = 30\n-50: width_mm = 40.0\n"},
    {"AnItemAppendedFollowsTheLastOfItsKind", "commented.toml",
     [](LayoutEdit& e) { e.append(ItemKind::Label, {{"x", 400}, {"text", "FUEL"}, {"y", 24}}); },
     "+39: [[label]]\n+40: text = \"FUEL\"\n+41: x = 400\n+42: y = 24\n+43: \n"},
    {"AnItemAppendedTakesTheKindsKeyOrder", "commented.toml",
     [](LayoutEdit& e) {
       e.append(ItemKind::Shape, {{"kind", "rect"}, {"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}, {"colour", "#000000"}});
     },
     "+31: [[shape]]\n+32: kind = \"rect\"\n+33: x = 1\n+34: y = 2\n+35: colour = \"#000000\"\n"
     "+36: width = 3\n+37: height = 4\n+38: \n"},
    {"SeveralEditsAtOnce", "commented.toml",
     [](LayoutEdit& e) { e.set(Gauge0, "y", 31).remove(Shape0).set_panel("width", 900); },
     "-6: width = 800\n+6: width = 900\n-14: kind = \"rect\"\n-15: colour = \"#2a2e32\"   # darker than the panel\n"
     "-16: x = 10\n-17: y = 20\n-18: width = 300\n-19: height = 200\n-20: radius = 8\n-21: \n-22: [[shape]]\n"
     "-43: y = 30\n+34: y = 31\n"},

    // Inline tables and arrays of them.
    {"AValueInAnInlineTable", "inline_tables.toml", [](LayoutEdit& e) { e.set(Gauge1, "x", 120); },
     "-7:   { module = \"voltmeter\", x = 100, y = 20, width = 60 },\n+7:   { module = \"voltmeter\", x = 120, y = 20, width = 60 },\n"},
    {"AKeyAddedToAnInlineTable", "inline_tables.toml", [](LayoutEdit& e) { e.set(Gauge0, "width", 90); },
     "-5:   { module = \"clock\", x = 10, y = 20 },        # the clock\n"
     "+5:   { module = \"clock\", x = 10, y = 20, width = 90 },        # the clock\n"},
    {"AKeyAddedToTheInlinePanel", "inline_tables.toml", [](LayoutEdit& e) { e.set_panel("pixels_per_mm", 2.5); },
     "-2: panel = { width = 800, height = 400, background = \"#202020\" }\n"
     "+2: panel = { width = 800, height = 400, background = \"#202020\", pixels_per_mm = 2.5 }\n"},
    {"AnElementAppendedToAnArrayOfLines", "inline_tables.toml",
     [](LayoutEdit& e) { e.append(ItemKind::Gauge, {{"module", "fuel_flow"}, {"x", 300}, {"y", 20}}); },
     "+8:   { module = \"fuel_flow\", x = 300, y = 20 },\n"},
    {"AnElementAppendedToAnArrayOnOneLine", "inline_tables.toml",
     [](LayoutEdit& e) { e.append(ItemKind::Label, {{"text", "C"}, {"x", 9}, {"y", 2}}); },
     "-9: label = [ { text = \"A\", x = 1, y = 2, size = 9 }, { text = 'B', x = 5, y = 2 } ]\n"
     "+9: label = [ { text = \"A\", x = 1, y = 2, size = 9 }, { text = 'B', x = 5, y = 2 }, { text = 'C', x = 9, y = 2 } ]\n"},
    {"AnElementOnALineOfItsOwnRemovedTakesTheLine", "inline_tables.toml", [](LayoutEdit& e) { e.remove(Gauge0); },
     "-5:   { module = \"clock\", x = 10, y = 20 },        # the clock\n"},
    {"AnElementRemovedFromOneLine", "inline_tables.toml", [](LayoutEdit& e) { e.remove(Label0); },
     "-9: label = [ { text = \"A\", x = 1, y = 2, size = 9 }, { text = 'B', x = 5, y = 2 } ]\n"
     "+9: label = [ { text = 'B', x = 5, y = 2 } ]\n"},
    {"TheLastElementRemovedTakesTheArray", "inline_tables.toml", [](LayoutEdit& e) { e.remove(Shape0); },
     "-10: shape = [{kind=\"rect\",x=0,y=0,width=800,height=12,colour=\"#101010\"}]\n"},

    // Odd spacing, other quotings and notations.
    {"AKeyAddedLinesUpWithTheOthers", "odd_spacing.toml", [](LayoutEdit& e) { e.set(Gauge1, "width", 60); },
     "+14:   width     = 60\n"},
    {"ALiteralStringStaysLiteral", "odd_spacing.toml", [](LayoutEdit& e) { e.set_panel("background", "#111111"); },
     "-4: \tbackground='#000000'\n+4: \tbackground='#111111'\n"},
    {"ANumberWithUnderscores", "odd_spacing.toml", [](LayoutEdit& e) { e.set(Gauge0, "width", 130); },
     "-9:   width     = 1_20\n+9:   width     = 130\n"},
    {"AnItemAppendedInTheFilesSpacing", "odd_spacing.toml",
     [](LayoutEdit& e) { e.append(ItemKind::Gauge, {{"module", "fuel_flow"}, {"x", 300}, {"y", 20}}); },
     "+14: [[ gauge ]]\n+15:   module    = 'fuel_flow'\n+16:   x         = 300\n+17:   y         = 20.0\n"},
    {"ADottedPanelKeyAdded", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set_panel("pixels_per_mm", 2.5); },
     "+4: panel.pixels_per_mm = 2.5\n"},
    {"ADottedPanelKeyChanged", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set_panel("height", 500); },
     "-2: panel.height = 400\n+2: panel.height = 500\n"},
    {"TwoDecimalsKept", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set(Label1, "y", 11); },
     "-15: y = 10.50\n+15: y = 11.00\n"},
    {"ABackslashInALiteralString", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set(Label0, "text", "D:\\other"); },
     "-6: text = 'C:\\path'\n+6: text = 'D:\\other'\n"},
    {"AMultiLineStringReplacedByOneLine", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set(Label1, "text", "one"); },
     "-11: text = \"\"\"\n-12: two \\\n-13:   words \"quoted\" \\u00e9\"\"\"\n+11: text = \"one\"\n"},
    {"AnApostropheLeavesLiteralQuotes", "dotted_and_strings.toml", [](LayoutEdit& e) { e.set(Label2, "text", "it's here"); },
     "-18: text = '''it's'''\n+18: text = \"it's here\"\n"},
    {"TheFirstGaugeOfAFileComesAtItsEnd", "dotted_and_strings.toml",
     [](LayoutEdit& e) { e.append(ItemKind::Gauge, {{"module", "clock"}, {"x", 10}, {"y", 20}}); },
     "+21: \n+22: [[gauge]]\n+23: module = \"clock\"\n+24: x = 10\n+25: y = 20\n"},
};

class LayoutEdits : public ::testing::TestWithParam<EditCase> {};

// Works in memory only; the fixture is opened but not saved. The diff must match in full, so an
// unrelated line that changes fails the test as surely as a wrong edit.
TEST_P(LayoutEdits, ChangeExactlyTheLinesExpected) {
  const EditCase& c = GetParam();
  LayoutDocument document = LayoutDocument::open(FixtureDir + "/" + c.file);
  const std::string before = document.text();
  LayoutEdit edit;
  c.edit(edit);
  // Fatal, because after a refusal the text would be unchanged and the checks below would only
  // repeat the failure.
  ASSERT_EQ(document.apply(edit), "");
  EXPECT_EQ(line_diff(before, document.text()), c.diff);
  EXPECT_TRUE(document.modified());
  // The edited text is a layout as the reader reads it, and reads back the same.
  EXPECT_NO_THROW(parse_layout(document.text(), "edited.toml"));
  // Parsing the result once more shows that the edited text is stable and does not depend on state
  // left over from the edit.
  EXPECT_EQ(LayoutDocument::from_text(document.text(), "edited.toml").text(), document.text());
}

INSTANTIATE_TEST_SUITE_P(LayoutDocument, LayoutEdits, ::testing::ValuesIn(EditCases), edit_case_name);

// Three edits are applied to one document in turn, each building on the text the last one left.
TEST(LayoutDocumentLineEndings, AFileOfCrLfLinesGetsCrLfLinesAndStillEndsWithoutANewline) {
  LayoutDocument document = LayoutDocument::open(FixtureDir + "/crlf_no_final_newline.toml");
  // The file's last line has no line ending, so the added key must first end that line with CR LF
  // and then stay without an ending itself.
  ASSERT_EQ(document.apply(LayoutEdit().set(Gauge0, "width", 90)), "");
  EXPECT_EQ(document.text(),
            "[panel]\r\nwidth = 800\r\nheight = 400\r\nbackground = \"#000000\"\r\n\r\n"
            "[[gauge]]\r\nmodule = \"clock\"\r\nx = 10\r\ny = 20\r\nwidth = 90");
  // The new section is set off by an empty CR LF line, and again the text ends without a newline.
  ASSERT_EQ(document.apply(LayoutEdit().append(ItemKind::Gauge, {{"module", "volts"}, {"x", 1}, {"y", 2}})), "");
  EXPECT_EQ(document.text(),
            "[panel]\r\nwidth = 800\r\nheight = 400\r\nbackground = \"#000000\"\r\n\r\n"
            "[[gauge]]\r\nmodule = \"clock\"\r\nx = 10\r\ny = 20\r\nwidth = 90\r\n\r\n"
            "[[gauge]]\r\nmodule = \"volts\"\r\nx = 1\r\ny = 2");
  // Undoes both earlier edits in one batch. The result must equal the fixture byte for byte, so
  // the blank line that came with the second gauge has to go with it.
  ASSERT_EQ(document.apply(LayoutEdit().remove(Gauge1).remove_key(Gauge0, "width")), "");
  EXPECT_EQ(document.text(), file_text(FixtureDir + "/crlf_no_final_newline.toml"));
}

// ---- What the document refuses.

struct RefusalCase {
  const char* name;
  std::function<void(LayoutEdit&)> edit;
  // The whole message, compared exactly. A gauge is named by its module and a label by its text;
  // where that is missing or of the wrong type, the item's number is used, counted from 1. ItemRef
  // index 2 is therefore "gauge 3".
  const char* refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
std::string refusal_case_name(const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; }

// The cases rest on the values in commented.toml, a panel of 800 by 400. Gauge0 has x 20 and width
// 180, so x = 700 would end at 880, and a panel 100 wide is too small for its right edge at 200.
// Gauge1 has y 30, so a height of 371 ends at 401, one pixel too far. A position equal to the
// panel's size, such as x = 800, is already off the panel.
const RefusalCase RefusalCases[] = {
    {"AGaugeOffThePanel", [](LayoutEdit& e) { e.set(Gauge1, "x", 800); }, "gauge 'clock': x lies off the panel (0 to 800)"},
    {"AGaugeTooNarrow", [](LayoutEdit& e) { e.set(Gauge0, "width", 0.5); },
     "gauge 'airspeed_mach': width must lie from 1 to 16384 panel pixels"},
    {"AGaugePastTheRightEdge", [](LayoutEdit& e) { e.set(Gauge0, "x", 700); },
     "gauge 'airspeed_mach': the gauge reaches past the panel's right edge"},
    {"AGaugePastTheBottomEdge", [](LayoutEdit& e) { e.set(Gauge1, "height", 371); },
     "gauge 'clock': the gauge reaches past the panel's bottom edge"},
    {"ALabelTooLarge", [](LayoutEdit& e) { e.set(Label0, "size", 2000); },
     "label 'ENGINES': size must lie from 0 to 1024 panel pixels"},
    {"APanelTooSmallForItsGauges", [](LayoutEdit& e) { e.set_panel("width", 100); },
     "gauge 'airspeed_mach': the gauge reaches past the panel's right edge"},
    {"APanelTooLarge", [](LayoutEdit& e) { e.set_panel("width", 20000); },
     "the panel: width must lie from 16 to 16384 panel pixels"},
    {"AModulePlacedTwice",
     [](LayoutEdit& e) { e.append(ItemKind::Gauge, {{"module", "clock"}, {"x", 1}, {"y", 1}}); },
     "gauge 'clock': module 'clock' is placed already (line 46)"},
    {"AGaugeWithoutItsModule", [](LayoutEdit& e) { e.remove_key(Gauge0, "module"); }, "gauge 1: a gauge needs 'module'"},
    {"AKeyTheReaderDoesNotKnow", [](LayoutEdit& e) { e.set(Gauge0, "rotation", 5); },
     "gauge 'airspeed_mach': unknown key 'rotation' in a gauge"},
    {"ANumberWhereAStringBelongs", [](LayoutEdit& e) { e.set(Label0, "text", 5); },
     "label 1: text must be a string"},
    {"AnItemThatIsNotThere", [](LayoutEdit& e) { e.set({ItemKind::Gauge, 2}, "x", 1); }, "there is no gauge 3"},
    {"AllOrNothing", [](LayoutEdit& e) { e.set(Gauge0, "x", 30).set(Gauge1, "y", 400); },
     "gauge 'clock': y lies off the panel (0 to 400)"},
};

class LayoutRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A refusal must leave no trace in the text, the modified flag or the parsed layout, which are
// checked one by one.
TEST_P(LayoutRefusals, AreToldInOneLineAndLeaveTheTextAsItWas) {
  LayoutDocument document = LayoutDocument::open(FixtureDir + "/commented.toml");
  const std::string before = document.text();
  LayoutEdit edit;
  GetParam().edit(edit);
  EXPECT_EQ(document.apply(edit), GetParam().refusal);
  EXPECT_EQ(document.text(), before);
  EXPECT_FALSE(document.modified());
  // Matters most for AllOrNothing: its first change, x = 30, is valid by itself but must not
  // survive the refusal of the second.
  EXPECT_EQ(document.layout().gauges[0].x, 20);
}

INSTANTIATE_TEST_SUITE_P(LayoutDocument, LayoutRefusals, ::testing::ValuesIn(RefusalCases), refusal_case_name);

struct BadFileCase {
  const char* name;
  const char* text;
  const char* message;  // after "bad.toml:"
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
std::string bad_file_case_name(const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; }

const BadFileCase BadFiles[] = {
    {"NotTomlAtAll", "[panel\nwidth = 3\n", "1: "},
    {"NoPanel", "[[gauge]]\nmodule = \"clock\"\nx = 1\ny = 1\n", "1: a layout needs a [panel] section"},
    {"AKeyTheReaderDoesNotKnow", "[panel]\nwidth = 800\nheight = 400\nbackground = \"#000000\"\nscale = 2\n",
     "5: unknown key 'scale' in the panel"},
};

class LayoutFilesRefused : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(LayoutFilesRefused, InOneLineNamingTheFileAndLine) {
  FixtureFiles files;
  const std::string path = files.write("bad.toml", GetParam().text);
  try {
    LayoutDocument::open(path);
    // Reached only if open() did not throw. FAIL records the failure and returns from the test.
    FAIL() << "opened";
  } catch (const LayoutError& e) {
    const std::string message = e.what();
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the path, a colon and the expected text. What follows is left open.
    EXPECT_EQ(message.rfind(path + ":" + GetParam().message, 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(LayoutDocument, LayoutFilesRefused, ::testing::ValuesIn(BadFiles), bad_file_case_name);

// ---- Saving.

TEST(LayoutDocumentSaving, AFileNotThereYetStartsAsAnEmptyPanelAndIsCreatedOnTheFirstSave) {
  FixtureFiles files;
  const std::string path = files.path("new.toml");
  // Opening a path with no file neither throws nor creates one; the exists() check below holds it
  // to that.
  LayoutDocument document = LayoutDocument::open(path);
  EXPECT_TRUE(document.modified()) << "not on the disk yet";
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(document.layout().width, LayoutDefaults::PanelWidth);
  EXPECT_EQ(document.layout().height, LayoutDefaults::PanelHeight);
  EXPECT_TRUE(document.layout().gauges.empty());
  ASSERT_EQ(document.apply(LayoutEdit().append(ItemKind::Gauge, {{"module", "clock"}, {"x", 10}, {"y", 20}})), "");
  document.save();
  EXPECT_FALSE(document.modified());
  // Read through the layout reader, not the document, so the check covers what is really on the
  // disk.
  const Layout saved = load_layout(path);
  EXPECT_EQ(saved.width, LayoutDefaults::PanelWidth);
  ASSERT_EQ(saved.gauges.size(), 1u);
  EXPECT_EQ(saved.gauges[0].module, "clock");
  EXPECT_EQ(saved.gauges[0].y, 20);
  // The "\n" before [[gauge]] is the blank line between the panel and its first gauge, so the text
  // for a new panel must itself end with a newline.
  EXPECT_EQ(file_text(path), LayoutDocument::new_panel_text() + "\n[[gauge]]\nmodule = \"clock\"\nx = 10\ny = 20\n");
}

// The missing folder is reported when the document is opened, before any edit could be made that
// has nowhere to go.
TEST(LayoutDocumentSaving, ANewFileInAFolderThatIsNotThereIsRefusedAtOnce) {
  FixtureFiles files;
  const std::string path = files.path("no/such/panel.toml");
  try {
    LayoutDocument::open(path);
    FAIL() << "opened";
  } catch (const LayoutError& e) {
    // Compared in full: the message names both the file asked for and the folder that is missing.
    EXPECT_EQ(std::string(e.what()), path + ": cannot be created (its folder " + files.path("no/such") + ": no such folder)");
  }
}

TEST(LayoutDocumentSaving, ReplacesTheFileWholeKeepingItsPermissionsAndLeavingNoOtherFile) {
  FixtureFiles files;
  const std::string path = files.write("panel.toml", file_text(FixtureDir + "/commented.toml"));
  // Sets a mode that a newly created file would not usually get, so that keeping it can be told
  // from falling back to the default.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // The struct keyword is needed because the function stat hides the type of the same name.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  LayoutDocument document = LayoutDocument::open(path);
  ASSERT_EQ(document.apply(LayoutEdit().set(Gauge1, "x", 230)), "");
  EXPECT_TRUE(document.modified());
  document.save();
  EXPECT_EQ(file_text(path), document.text());
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number. Equal numbers would mean that the file was overwritten in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old";
  // The mask drops the file type bits from st_mode and leaves the permission bits, with
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  size_t in_folder = 0;
  // Only the number of entries matters. A temporary file left behind by the save would make it 2.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) ++in_folder;
  EXPECT_EQ(in_folder, 1u);
  EXPECT_EQ(load_layout(path).gauges[1].x, 230);
}

TEST(LayoutDocumentSaving, ASymbolicLinkIsFollowedAndTheFileItNamesReplaced) {
  FixtureFiles files;
  const std::string real = files.write("real.toml", file_text(FixtureDir + "/commented.toml"));
  const std::string link = files.path("link.toml");
  // The relative target is resolved from the folder of the link, not from the working directory,
  // so it names the real.toml written above.
  std::filesystem::create_symlink("real.toml", link);
  LayoutDocument document = LayoutDocument::open(link);
  ASSERT_EQ(document.apply(LayoutEdit().set(Gauge0, "y", 40)), "");
  document.save();
  // Renaming a new file over the link's own path would turn the link into a regular file and leave
  // real.toml with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(load_layout(real).gauges[0].y, 40);
}

TEST(LayoutDocumentSaving, SavingUnderANewNameMovesTheDocumentThere) {
  FixtureFiles files;
  const std::string path = files.write("a.toml", file_text(FixtureDir + "/commented.toml"));
  LayoutDocument document = LayoutDocument::open(path);
  ASSERT_EQ(document.apply(LayoutEdit().set(Gauge0, "y", 40)), "");
  // The edit has not been saved under the first name, so a.toml must still match the fixture while
  // b.toml carries the change.
  document.save_as(files.path("b.toml"));
  // After save_as the document belongs to the new path, unlike after a failed save_as, which
  // leaves the path alone.
  EXPECT_EQ(document.path(), files.path("b.toml"));
  EXPECT_EQ(file_text(path), file_text(FixtureDir + "/commented.toml")) << "the first file as it was";
  EXPECT_EQ(load_layout(files.path("b.toml")).gauges[0].y, 40);
}

TEST(LayoutDocumentSaving, APlaceThatCannotBeWrittenIsToldInOneLine) {
  FixtureFiles files;
  // A folder occupies the name of the first target, so no file can take its place; the second
  // target lies in a folder that does not exist.
  std::filesystem::create_directory(files.path("folder.toml"));
  LayoutDocument document = LayoutDocument::open(FixtureDir + "/commented.toml");
  // Both attempts use the same document, so the second also shows that it is still usable after
  // the first has failed.
  for (const std::string& path : {files.path("folder.toml"), files.path("no/such/folder/panel.toml")}) {
    try {
      document.save_as(path);
      FAIL() << path;
    } catch (const LayoutError& e) {
      // Only the beginning is compared, since the reason in brackets differs between the two
      // paths.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot be saved (", 0), 0u) << e.what();
    }
  }
  // The document still belongs to the file it was opened from after both failures.
  EXPECT_EQ(document.path(), FixtureDir + "/commented.toml");
}

}  // namespace
}  // namespace panel::testing
