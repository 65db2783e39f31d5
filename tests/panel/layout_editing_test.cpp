// Editing a layout by hand: each edit of the edit model gives exactly the
// lines expected in the saved file, undo and redo go back and forth over
// every step, and what the layout reader would refuse is refused as the edit
// is made.
#include <filesystem>
#include <functional>
#include <random>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_files.h"
#include "host/panel/layout_editing.h"
#include "line_diff.h"

namespace panel {

// GoogleTest finds these printers by argument-dependent lookup, so they stand in panel beside the
// types they print rather than in testing. The index counts from 0 and is printed from 1, so the
// gauge with index 2 shows as 3.
void PrintTo(const ItemRef& item, std::ostream* out) {
  *out << item_key(item.kind) << " " << item.index + 1;
}
void PrintTo(const Guide& g, std::ostream* out) {
  *out << (g.axis == Guide::Axis::Vertical ? "x = " : "y = ") << g.at << " from " << g.from << " to " << g.to;
}
void PrintTo(const Box& b, std::ostream* out) { *out << b.width << " x " << b.height << " at " << b.x << ", " << b.y; }

namespace testing {
namespace {

// Boxes: shape 1 (10, 10, 360 x 200); label SPEED (85, 220, 30 x 10);
// square (20, 20, 100 x 100); wide (200, 20, 120 x 60); metric (420, 100, 90 x 90).
const char* const Fixture = R"(# Editing fixture.
[panel]
width = 800
height = 400
background = "#3b4045"

[[shape]]
kind = "rect"
x = 10
y = 10
width = 360
height = 200
colour = "#2a2e32"
radius = 6

[[label]]
text = "SPEED"
x = 100
y = 220
size = 10
align = "centre"

[[gauge]]
module = "square"
x = 20
y = 20
width = 100

[[gauge]]
module = "wide"
x = 200
y = 20
width = 120

[[gauge]]
module = "metric"
x = 420
y = 100
width_mm = 30
)";

// Each module has its width in millimetres, then a width and height that give its proportions. So
// "wide" at 200 to 100 makes a gauge 120 pixels wide 60 high, and "tall" is added with width_mm =
// 20. The transparent std::less<> lets a string_view be looked up without building a string.
const std::map<std::string, ModuleProportions, std::less<>> Modules = {
    {"square", {40, 100, 100}}, {"wide", {40, 200, 100}}, {"metric", {30, 100, 100}}, {"tall", {20, 50, 100}}};

// A module outside the table yields nullopt. The label measure is left empty, and the expected
// boxes count on the width the model then uses: SPEED is 30 wide at size 10 and 48 at size 16.
EditMeasures measures() {
  return {.module = [](std::string_view m) -> std::optional<ModuleProportions> {
            auto at = Modules.find(m);
            return at == Modules.end() ? std::nullopt : std::optional(at->second);
          },
          .label_width = {}};
}

// Each call parses the fixture anew, so no test sees another's edits. Nothing is written to disk
// here; the tests that save or reload write a file first and open that.
LayoutEditing editing() { return LayoutEditing(LayoutDocument::from_text(Fixture, "fixture.toml"), measures()); }

// An item is named by its kind and its position among the items of that kind, so these must follow
// the order of the fixture. Reordering its gauges would silently point Wide or Metric at another
// one.
const ItemRef Plate{ItemKind::Shape, 0}, Speed{ItemKind::Label, 0}, Square{ItemKind::Gauge, 0}, Wide{ItemKind::Gauge, 1},
    Metric{ItemKind::Gauge, 2};
// Even without snapping, items land on whole pixels: a drag of 13.4 from x = 20 gives 33.
const Snapping NoSnapping{.grid = false, .grid_size = 10, .items = false, .tolerance = 4};
// An edge or centre within 4 pixels of another item's is pulled onto it, so a left edge dragged to
// 98 goes to a centre at 100.
const Snapping ToItems{.grid = false, .grid_size = 10, .items = true, .tolerance = 4};
// A dragged position goes to the nearest multiple of 10: 33 becomes 30 and 27 becomes 30 as well.
const Snapping ToGrid{.grid = true, .grid_size = 10, .items = false, .tolerance = 4};

// The point (50, 50) lies in both the square gauge and the plate, so it shows which wins; (15,
// 200) lies in the plate alone, and (700, 350) in no item's box.
TEST(LayoutEditingItems, AreFoundWhereTheyAreDrawnTopmostFirst) {
  const LayoutEditing e = editing();
  EXPECT_EQ(e.box(Square), (Box{20, 20, 100, 100}));
  EXPECT_EQ(e.box(Wide), (Box{200, 20, 120, 60})) << "its module's proportions";
  EXPECT_EQ(e.box(Metric), (Box{420, 100, 90, 90})) << "30 mm at 3 pixels a millimetre";
  EXPECT_EQ(e.box(Speed), (Box{85, 220, 30, 10})) << "centred on its x";
  EXPECT_EQ(e.item_at(50, 50), Square) << "a gauge over the plate beneath it";
  EXPECT_EQ(e.item_at(15, 200), Plate);
  EXPECT_EQ(e.item_at(700, 350), std::nullopt);
  EXPECT_EQ(e.describe(Wide), "gauge 'wide'");
  EXPECT_EQ(e.describe(Speed), "label 'SPEED'");
  // The answer keeps the order of the names given and drops those already placed. "clock" is
  // listed though the measures don't know it.
  EXPECT_EQ(e.unplaced({"tall", "square", "clock"}), (std::vector<std::string>{"tall", "clock"}));
}

TEST(LayoutEditingSelection, TakesClicksShiftClicksAndABand) {
  LayoutEditing e = editing();
  e.select(Wide);
  e.toggle(Square);
  // Wide was picked first, yet Square comes first: the selection is kept in the layout's order,
  // not in the order of the clicks.
  EXPECT_EQ(e.selection(), (std::vector<ItemRef>{Square, Wide}));
  e.toggle(Wide);
  EXPECT_EQ(e.selection(), (std::vector<ItemRef>{Square}));
  // An item has to lie wholly within the band. Square ends at (120, 120) and Wide at (320, 80),
  // both inside 330 x 130, while the plate ends at (370, 210).
  e.select_within({0, 0, 330, 130});
  EXPECT_EQ(e.selection(), (std::vector<ItemRef>{Square, Wide})) << "the plate reaches out of the band";
  e.select_all();
  EXPECT_EQ(e.selection().size(), 5u);
  e.clear_selection();
  EXPECT_TRUE(e.selection().empty());
}

// ---- Each edit and the lines it changes.

struct EditingCase {
  const char* name;
  // Returns the result of its last edit only. A refusal of an earlier edit in the same case would
  // show up only through the diff.
  std::function<EditResult(LayoutEditing&)> edit;
  // A line with "-" carries its number in the fixture, one with "+" its number in the saved file.
  // Changing the fixture's lines therefore shifts the numbers in every case below that change.
  const char* diff;                 // of the fixture and the saved file
  // Left out, it is empty, and the test then requires that the edit returned no guides.
  std::vector<Guide> guides = {};   // of the last drag
};

// Without this GoogleTest would print a failing case as the raw bytes of the struct.
void PrintTo(const EditingCase& c, std::ostream* out) { *out << c.name; }
// GoogleTest builds the test's name from this, so case names must be unique and hold only letters,
// digits and underscores.
std::string editing_case_name(const ::testing::TestParamInfo<EditingCase>& info) { return info.param.name; }

const EditingCase EditingCases[] = {
    {"ADragMovesTheSelectionByWholePixels",
     [](LayoutEditing& e) {
       // Offsets of a drag count from where it began, not from the last move. The second call
       // therefore gives 20 + 13.4 = 33 and 20 + 7.6 = 28, and the 5, 5 before it adds nothing.
       e.select(Square);
       e.drag_move(5, 5, NoSnapping);
       return e.drag_move(13.4, 7.6, NoSnapping);
     },
     "-25: x = 20\n-26: y = 20\n+25: x = 33\n+26: y = 28\n"},
    {"ADragSnapsToTheEdgesOfOtherItemsAndShowsTheGuides",
     [](LayoutEditing& e) {
       // The drag puts the square at (98, 21). Moving 2 right brings its left edge to the label's
       // centre at 100 and its right edge to the wide gauge's left at 200, hence two vertical
       // guides. Its top returns to 20, level with the wide gauge, so y has no line in the diff.
       // Each guide spans both items it joins: 20 to 230 runs from the square's top to the label's
       // bottom.
       e.select(Square);
       return e.drag_move(78, 1, ToItems);
     },
     "-25: x = 20\n+25: x = 100\n",
     {{Guide::Axis::Vertical, 100, 20, 230}, {Guide::Axis::Vertical, 200, 20, 120}, {Guide::Axis::Horizontal, 20, 100, 320}}},
    {"ADragSnapsToTheGrid",
     [](LayoutEditing& e) {
       e.select(Square);
       return e.drag_move(13, 7, ToGrid);
     },
     "-25: x = 20\n-26: y = 20\n+25: x = 30\n+26: y = 30\n"},
    {"ADragMovesEveryItemSelected",
     [](LayoutEditing& e) {
       // Plate and label move by the same 30, from y = 10 to 40 and from 220 to 250, so their
       // distance is kept.
       e.select(Plate);
       e.toggle(Speed);
       return e.drag_move(0, 30, NoSnapping);
     },
     "-10: y = 10\n+10: y = 40\n-19: y = 220\n+19: y = 250\n"},
    {"NudgesByOneAndByTen",
     [](LayoutEditing& e) {
       e.select(Wide);
       e.nudge(1, 0);
       return e.nudge(0, 10);
     },
     "-31: x = 200\n-32: y = 20\n+31: x = 201\n+32: y = 30\n"},
    {"AResizeKeepsTheModulesProportions",
     [](LayoutEditing& e) { return e.drag_resize(Wide, Corner::BottomRight, 40, 5, NoSnapping); },
     "-33: width = 120\n+33: width = 160\n"},
    {"AResizeFromTheTopLeftMovesTheCorner",
     [](LayoutEditing& e) { return e.drag_resize(Square, Corner::TopLeft, -10, -10, NoSnapping); },
     "-25: x = 20\n-26: y = 20\n-27: width = 100\n+25: x = 10\n+26: y = 10\n+27: width = 110\n"},
    {"AResizeOfAGaugeWithItsHeightGivenIsFree",
     [](LayoutEditing& e) {
       // Once a height is given, the two sides change independently: 100 + 20 = 120 wide and 100 -
       // 30 = 70 high. Without it the module's proportions would tie them together.
       e.set_gauge_height(Square, 100);
       return e.drag_resize(Square, Corner::BottomRight, 20, -30, NoSnapping);
     },
     "-27: width = 100\n+27: width = 120\n+28: height = 70\n"},
    {"AResizeOfAGaugeInMillimetresStaysInMillimetres",
     [](LayoutEditing& e) { return e.drag_resize(Metric, Corner::BottomRight, 20, 0, NoSnapping); },
     "-39: width_mm = 30\n+39: width_mm = 36.7\n"},
    {"AResizeSnapsTheMovingEdge",
     [](LayoutEditing& e) { return e.drag_resize(Wide, Corner::BottomRight, 98, 0, ToItems); },
     "-33: width = 120\n+33: width = 220\n", {{Guide::Axis::Vertical, 420, 20, 190}}},
    {"ALabelResizedChangesItsSize",
     [](LayoutEditing& e) { return e.drag_resize(Speed, Corner::BottomRight, 0, 6, NoSnapping); },
     "-18: x = 100\n+18: x = 109\n-20: size = 10\n+20: size = 16\n"},
    {"APlateResizedChangesItsWidthAndHeight",
     [](LayoutEditing& e) { return e.drag_resize(Plate, Corner::BottomRight, -60, 15, NoSnapping); },
     "-11: width = 360\n-12: height = 200\n+11: width = 300\n+12: height = 215\n"},
    {"AlignsTheSelectionToItsLeftEdge",
     [](LayoutEditing& e) {
       // The band takes in all five items, and the two toggles take the plate and the label out
       // again, leaving the three gauges. Their leftmost edge is the square's at 20, so the square
       // itself keeps its line.
       e.select_within({0, 0, 800, 400});
       e.toggle(Plate);
       e.toggle(Speed);
       return e.align(Alignment::Left);
     },
     "-31: x = 200\n+31: x = 20\n-37: x = 420\n+37: x = 20\n"},
    {"AlignsTheSelectionToItsBottomEdge",
     [](LayoutEditing& e) {
       // The lowest bottom edge is the square's at 120, so the wide gauge, 60 high, goes to y =
       // 60.
       e.select(Square);
       e.toggle(Wide);
       return e.align(Alignment::Bottom);
     },
     "-32: y = 20\n+32: y = 60\n"},
    {"AlignsOneItemToThePanelsCentre",
     [](LayoutEditing& e) {
       // With a single item there is nothing else to align to, so the panel serves instead: (800 -
       // 120) / 2 = 340.
       e.select(Wide);
       return e.align(Alignment::CentreX);
     },
     "-31: x = 200\n+31: x = 340\n"},
    {"DistributesWithEqualGaps",
     [](LayoutEditing& e) {
       // The outer two stay and the middle one moves. Between the square's right edge at 120 and
       // the metric gauge's left at 420 lie 300 pixels; less the wide gauge's 120 that leaves two
       // gaps of 90, so x = 210. The order of selecting plays no part.
       e.select(Metric);
       e.toggle(Square);
       e.toggle(Wide);
       return e.distribute(Spread::Horizontally);
     },
     "-31: x = 200\n+31: x = 210\n"},
    {"DeletesTheSelection",
     [](LayoutEditing& e) {
       e.select(Speed);
       e.toggle(Wide);
       return e.remove_selection();
     },
     "-16: [[label]]\n-17: text = \"SPEED\"\n-18: x = 100\n-19: y = 220\n-20: size = 10\n-21: align = \"centre\"\n-22: \n"
     "-30: module = \"wide\"\n-31: x = 200\n-32: y = 20\n-33: width = 120\n-34: \n-35: [[gauge]]\n"},
    {"AddsAModuleFromThePaletteWrittenLikeTheGaugesBeforeIt",
     [](LayoutEditing& e) { return e.add_gauge("tall", 600.4, 50.6); },
     "+40: \n+41: [[gauge]]\n+42: module = \"tall\"\n+43: x = 600\n+44: y = 51\n+45: width_mm = 20\n"},
    {"AddsALabelLikeTheLabelBeforeIt", [](LayoutEditing& e) { return e.add_label("FUEL", 300, 300); },
     "+23: [[label]]\n+24: text = \"FUEL\"\n+25: x = 300\n+26: y = 300\n+27: size = 10\n+28: align = \"centre\"\n+29: \n"},
    {"AddsAPlateLikeThePlateBeforeIt", [](LayoutEditing& e) { return e.add_plate({500, 250, 200, 100}); },
     "+16: [[shape]]\n+17: kind = \"rect\"\n+18: x = 500\n+19: y = 250\n+20: width = 200\n+21: height = 100\n"
     "+22: colour = \"#2a2e32\"\n+23: radius = 6\n+24: \n"},
    {"ChangesThePanelsSize", [](LayoutEditing& e) { return e.set_panel_size(1000, 500); },
     "-3: width = 800\n-4: height = 400\n+3: width = 1000\n+4: height = 500\n"},
    {"ChangesALabelsText", [](LayoutEditing& e) { return e.set_value(Speed, "text", std::string("IAS")); },
     "-17: text = \"SPEED\"\n+17: text = \"IAS\"\n"},
    {"GivesAGaugeBackItsProportions",
     [](LayoutEditing& e) {
       // The width set in between has to survive, and the height line has to go again completely,
       // which is why the diff holds the width alone.
       e.set_gauge_height(Wide, 90);
       e.set_gauge_width(Wide, 150);
       return e.set_gauge_height(Wide, std::nullopt);
     },
     "-33: width = 120\n+33: width = 150\n"},
};

class LayoutEditingEdits : public ::testing::TestWithParam<EditingCase> {};

// Runs one case against a real file: edit, end the drag, save, then compare the text on disk with
// the fixture. Afterwards both the layout reader and a second editor load the saved file, to show
// that the positions come from the text and not just from the editor's memory.
TEST_P(LayoutEditingEdits, SaveAFileDifferingByExactlyTheLinesExpected) {
  const EditingCase& c = GetParam();
  FixtureFiles files;
  const std::string path = files.write("panel.toml", Fixture);
  LayoutEditing e(LayoutDocument::open(path), measures());
  const EditResult result = c.edit(e);
  EXPECT_TRUE(result.made()) << result.refused;
  EXPECT_EQ(result.guides, c.guides);
  // A drag remains open until it is ended, so this comes before saving. The cases that don't drag
  // pass through it as well, with no drag open.
  e.end_drag();
  EXPECT_TRUE(e.modified());
  e.save();
  EXPECT_FALSE(e.modified());
  EXPECT_EQ(line_diff(Fixture, LayoutDocument::open(path).text()), c.diff);

  // Loaded afresh by the layout reader, the file places everything where the editor had it.
  const Layout saved = load_layout(path);
  // Fatal on purpose: the loop below indexes both lists by the saved count and would read past the
  // end of the editor's if they differed.
  ASSERT_EQ(saved.gauges.size(), e.layout().gauges.size());
  LayoutEditing reloaded(LayoutDocument::open(path), measures());
  for (ItemRef item : e.items()) EXPECT_EQ(reloaded.box(item), e.box(item)) << e.describe(item);
  for (size_t i = 0; i < saved.gauges.size(); ++i) {
    EXPECT_EQ(saved.gauges[i].x, e.layout().gauges[i].x);
    EXPECT_EQ(saved.gauges[i].y, e.layout().gauges[i].y);
  }
}

INSTANTIATE_TEST_SUITE_P(LayoutEditing, LayoutEditingEdits, ::testing::ValuesIn(EditingCases), editing_case_name);

// ---- Undo and redo.

TEST(LayoutEditingUndo, GoesBackOverEveryStepToTheSameBytesAndForwardAgain) {
  LayoutEditing e = editing();
  EXPECT_FALSE(e.can_undo());
  std::vector<std::string> texts{e.document().text()};
  std::vector<std::vector<ItemRef>> selections{e.selection()};
  // Ends any drag before recording, so each edit counts as one step. A failed ASSERT leaves only
  // this lambda and not the test, and it needs the lambda to return void.
  auto step = [&](const EditResult& r) {
    ASSERT_TRUE(r.made()) << r.refused;
    e.end_drag();
    texts.push_back(e.document().text());
    selections.push_back(e.selection());
  };
  e.select(Square);
  step(e.nudge(10, 0));
  step(e.drag_move(30, 40, NoSnapping));
  step(e.drag_resize(Wide, Corner::BottomRight, 20, 0, NoSnapping));
  step(e.add_gauge("tall", 700, 10));
  step(e.add_label("NEW", 500, 300));
  // Selecting is no step of its own: the undo count below still has to match the edits alone.
  e.select(Plate);
  step(e.remove_selection());
  step(e.set_panel_size(900, 450));
  for (size_t i = texts.size() - 1; i > 0; --i) {
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document().text(), texts[i - 1]) << "undone to step " << i - 1;
  }
  EXPECT_FALSE(e.undo());
  EXPECT_EQ(e.document().text(), Fixture) << "byte for byte";
  for (size_t i = 1; i < texts.size(); ++i) {
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.document().text(), texts[i]) << "redone to step " << i;
    // Redo brings back the selection as it stood after that step, for example with the item the
    // step had added or removed.
    EXPECT_EQ(e.selection(), selections[i]);
  }
  EXPECT_FALSE(e.redo());
}

// The two nudges are two steps, not merged into one: x goes 20, 21, 22, and one undo returns it to
// 21. The nudge down then replaces the step that was undone.
TEST(LayoutEditingUndo, ANewEditAfterAnUndoLeavesNothingToRedo) {
  LayoutEditing e = editing();
  e.select(Square);
  e.nudge(1, 0);
  e.nudge(1, 0);
  ASSERT_TRUE(e.undo());
  EXPECT_TRUE(e.can_redo());
  e.nudge(0, 1);
  EXPECT_FALSE(e.can_redo());
  EXPECT_EQ(e.layout().gauges[0].x, 21);
  EXPECT_EQ(e.layout().gauges[0].y, 21);
}

TEST(LayoutEditingUndo, AWholeDragIsOneStepAndACancelledDragNone) {
  LayoutEditing e = editing();
  e.select(Wide);
  // Four moves of one drag. Only the last offset counts, 200 + 30 = 230, and a single undo has to
  // take back all of them.
  for (double dx : {1.0, 5.0, 12.0, 30.0}) ASSERT_TRUE(e.drag_move(dx, 0, NoSnapping).made());
  e.end_drag();
  EXPECT_EQ(e.layout().gauges[1].x, 230);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.document().text(), Fixture);
  EXPECT_FALSE(e.can_undo());

  // The undo above left the finished drag waiting to be redone. Starting a new drag must not
  // discard it yet, since the drag may still be cancelled.
  e.drag_move(50, 50, NoSnapping);
  EXPECT_TRUE(e.dragging());
  e.cancel_drag();
  EXPECT_FALSE(e.dragging());
  EXPECT_EQ(e.document().text(), Fixture);
  EXPECT_FALSE(e.can_undo());
  EXPECT_TRUE(e.can_redo()) << "a cancelled drag leaves the redo as it was";
}

TEST(LayoutEditingUndo, TheSelectionComesBackWithTheItemsDeleted) {
  LayoutEditing e = editing();
  e.select(Speed);
  e.toggle(Metric);
  ASSERT_TRUE(e.remove_selection().made());
  EXPECT_TRUE(e.selection().empty());
  EXPECT_EQ(e.layout().gauges.size(), 2u);
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.selection(), (std::vector<ItemRef>{Speed, Metric}));
  EXPECT_EQ(e.layout().labels.size(), 1u);
  EXPECT_EQ(e.document().text(), Fixture);
}

// ---- Refusals as the edit is made.

struct RefusedCase {
  const char* name;
  std::function<EditResult(LayoutEditing&)> edit;
  // The whole message, compared word for word.
  const char* refusal;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
std::string refused_case_name(const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; }

// Several cases pass a limit narrowly. A height of 301 from y = 100 reaches 401 on a panel 400
// high, and a panel 500 wide cuts off the metric gauge, which ends at 420 + 90 = 510. The line
// named for the module placed twice is that of the first one's [[gauge]] header.
const RefusedCase RefusedCases[] = {
    {"ANudgeOffThePanel",
     [](LayoutEditing& e) {
       // 20 - 30 puts the left edge at -10, below the allowed 0.
       e.select(Square);
       return e.nudge(-30, 0);
     },
     "gauge 'square': x lies off the panel (0 to 800)"},
    {"ADragPastTheRightEdge",
     [](LayoutEditing& e) {
       // Here x itself is still valid at 720; it is the right edge, 720 + 90 = 810, that passes
       // 800. Hence a different message from the one for x off the panel.
       e.select(Metric);
       return e.drag_move(300, 0, NoSnapping);
     },
     "gauge 'metric': the gauge reaches past the panel's right edge"},
    {"AResizePastTheRightEdge",
     [](LayoutEditing& e) { return e.drag_resize(Wide, Corner::BottomRight, 600, 0, NoSnapping); },
     "gauge 'wide': the gauge reaches past the panel's right edge"},
    {"AGaugeGivenAHeightPastTheBottom", [](LayoutEditing& e) { return e.set_gauge_height(Metric, 301); },
     "gauge 'metric': the gauge reaches past the panel's bottom edge"},
    {"ALabelTooLarge", [](LayoutEditing& e) { return e.set_value(Speed, "size", 2000.0); },
     "label 'SPEED': size must lie from 0 to 1024 panel pixels"},
    {"APanelTooSmallForItsGauges", [](LayoutEditing& e) { return e.set_panel_size(500, 400); },
     "gauge 'metric': the gauge reaches past the panel's right edge"},
    {"AModulePlacedAgain", [](LayoutEditing& e) { return e.add_gauge("wide", 600, 300); },
     "gauge 'wide': module 'wide' is placed already (line 29)"},
    {"AGaugeDroppedOffThePanel", [](LayoutEditing& e) { return e.add_gauge("tall", 900, 10); },
     "gauge 'tall': x lies off the panel (0 to 800)"},
    {"DeletingNothing", [](LayoutEditing& e) { return e.remove_selection(); }, "nothing is selected"},
    {"DistributingTwo",
     [](LayoutEditing& e) {
       e.select(Square);
       e.toggle(Wide);
       return e.distribute(Spread::Vertically);
     },
     "distributing needs three or more items selected"},
};

class LayoutEditingRefusals : public ::testing::TestWithParam<RefusedCase> {};

// A refused edit must leave no trace: no guides, the same bytes and nothing to undo, even after
// the drag that was refused has been ended.
TEST_P(LayoutEditingRefusals, LeaveTheLayoutAsItWasAndMakeNoStep) {
  LayoutEditing e = editing();
  const EditResult result = GetParam().edit(e);
  EXPECT_EQ(result.refused, GetParam().refusal);
  EXPECT_TRUE(result.guides.empty());
  e.end_drag();
  EXPECT_EQ(e.document().text(), Fixture);
  EXPECT_FALSE(e.can_undo());
}

INSTANTIATE_TEST_SUITE_P(LayoutEditing, LayoutEditingRefusals, ::testing::ValuesIn(RefusedCases), refused_case_name);

// The first move puts the gauge at 420 + 100 = 520. The second would put it at 820 and is refused,
// but the drag goes on from 520, and ending it makes one step that a single undo takes back.
TEST(LayoutEditingRefusals, ADragRefusedLeavesTheItemsWhereTheDragLastHadThem) {
  LayoutEditing e = editing();
  e.select(Metric);
  ASSERT_TRUE(e.drag_move(100, 0, NoSnapping).made());
  EXPECT_EQ(e.drag_move(400, 0, NoSnapping).refused, "gauge 'metric': x lies off the panel (0 to 800)");
  EXPECT_EQ(e.layout().gauges[2].x, 520);
  e.end_drag();
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.document().text(), Fixture);
}

// Every layout file of the tests and the shipped one, edited at random by a
// seeded run of edits, comes back byte for byte through undo, and forward
// again through redo.
TEST(LayoutEditingUndo, ARunOfEditsOnEveryLayoutFileUndoesToTheSameBytes) {
  std::vector<std::string> files{std::string(PANEL_SHIPPED_DIR) + "/default_layout.toml"};
  for (const auto& entry : std::filesystem::directory_iterator(PANEL_LAYOUT_FIXTURES)) files.push_back(entry.path().string());
  // The order of a directory listing is unspecified; sorting makes the runs go through the files
  // in the same order.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    LayoutEditing e(LayoutDocument::open(file), measures());
    const std::string original = e.document().text();
    // Seeded afresh for each file, so a file's run doesn't depend on how many files came before
    // it.
    std::mt19937 random(26);
    // Gives 0 to n - 1. It must not be called with n = 0, which would divide by zero; hence the
    // checks for an empty layout below.
    auto any = [&](size_t n) { return size_t(random() % n); };
    std::vector<std::string> texts{original};
    for (int i = 0; i < 40; ++i) {
      const std::vector<ItemRef> all = e.items();
      if (!all.empty()) e.select(all[any(all.size())]);
      // May pick the item just selected, which deselects it, so edits are also tried with nothing
      // selected.
      if (!all.empty() && any(2)) e.toggle(all[any(all.size())]);
      // Stays as it is when a resize finds no item to work on. The results aren't checked, as a
      // random edit may well be refused.
      EditResult r;
      switch (any(8)) {
        case 0: r = e.nudge(double(any(21)) - 10, double(any(21)) - 10); break;
        case 1: r = e.drag_move(double(any(61)) - 30, double(any(61)) - 30, ToItems); break;
        case 2: r = all.empty() ? r : e.drag_resize(all[any(all.size())], Corner(any(4)), double(any(41)) - 20, double(any(41)) - 20, ToGrid); break;
        case 3: r = e.align(Alignment(any(6))); break;
        case 4: r = e.distribute(Spread(any(2))); break;
        case 5: r = e.add_label("L" + std::to_string(i), double(any(200)), double(any(200))); break;
        case 6: r = e.add_gauge("g" + std::to_string(i), double(any(200)), double(any(200))); break;
        case 7: r = any(4) == 0 ? e.remove_selection() : e.add_plate({double(any(100)), double(any(100)), 30, 20}); break;
      }
      // Closes the drag that a move or resize opened, so that it becomes one step before the next
      // edit starts.
      e.end_drag();
      // A refused edit, or one that moves by 0, adds no text. It must add no undo step either, or
      // the undo loop below would fall out of line with the texts.
      if (e.document().text() != texts.back()) texts.push_back(e.document().text());
      // Whatever was made reads as a layout, and back as the same text.
      ASSERT_EQ(LayoutDocument::from_text(e.document().text(), "again.toml").text(), e.document().text());
    }
    // The first text is the original, so this asks for at least ten changes. It keeps the undo and
    // redo loops from passing with almost nothing to do.
    ASSERT_GT(texts.size(), 10u) << "most edits were made";
    for (size_t i = texts.size() - 1; i > 0; --i) {
      ASSERT_TRUE(e.undo());
      ASSERT_EQ(e.document().text(), texts[i - 1]);
    }
    EXPECT_EQ(e.document().text(), original);
    for (size_t i = 1; i < texts.size(); ++i) {
      ASSERT_TRUE(e.redo());
      ASSERT_EQ(e.document().text(), texts[i]);
    }
  }
}

TEST(LayoutEditingReload, TakesAFileChangedOnTheDiskAsAStepAndRefusesABrokenOne) {
  FixtureFiles files;
  const std::string path = files.write("panel.toml", Fixture);
  LayoutEditing e(LayoutDocument::open(path), measures());
  e.select(Metric);
  EXPECT_FALSE(e.reload()) << "the same text";

  std::string changed = Fixture;
  changed.replace(changed.find("x = 420"), 7, "x = 430");
  // Erases from the blank line before the metric gauge to the end of the text. That gauge is the
  // one selected, so reloading has to drop it from the selection.
  changed.erase(changed.find("\n[[gauge]]\nmodule = \"metric\""));
  files.write("panel.toml", changed);
  ASSERT_TRUE(e.reload());
  EXPECT_EQ(e.document().text(), changed);
  EXPECT_FALSE(e.modified());
  EXPECT_TRUE(e.selection().empty()) << "the metric gauge is gone";

  files.write("panel.toml", "[panel]\nwidth = 3\n");
  // Caught by hand because the message matters as well as the type of the exception.
  try {
    e.reload();
    FAIL() << "took a broken file";
  } catch (const LayoutError& error) {
    EXPECT_EQ(std::string(error.what()), path + ":2: width must lie from 16 to 16384 panel pixels");
  }
  EXPECT_EQ(e.document().text(), changed);

  // One undo goes straight back to the fixture: the reload that succeeded made one step, and the
  // one that failed made none.
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.document().text(), Fixture);
  EXPECT_EQ(e.selection(), (std::vector<ItemRef>{Metric}));
  EXPECT_TRUE(e.modified()) << "the disk has the other text";
}

TEST(LayoutEditingShipped, EveryGaugeOfTheShippedLayoutMovesAndComesBack) {
  LayoutEditing e(LayoutDocument::open(std::string(PANEL_SHIPPED_DIR) + "/default_layout.toml"), measures());
  const std::string original = e.document().text();
  e.select_all();
  // Loops over a copy, since toggle changes the selection while the loop is running.
  for (ItemRef r : std::vector<ItemRef>(e.selection()))
    if (r.kind != ItemKind::Gauge) e.toggle(r);
  ASSERT_TRUE(e.nudge(1, 1).made());
  const std::string diff = line_diff(original, e.document().text());
  // A changed line shows twice in the diff, once with "-" and once with "+", so x and y make four
  // lines for each gauge.
  EXPECT_EQ(lines_of(diff).size(), 4 * e.layout().gauges.size()) << "an x and a y line each, nothing else";
  ASSERT_TRUE(e.undo());
  EXPECT_EQ(e.document().text(), original);
}

}  // namespace
}  // namespace testing
}  // namespace panel
