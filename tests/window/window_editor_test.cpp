// The layout editor in the whole window under a virtual X server: each case
// drives the editor with a script (pointer drags, keys, the editor's fields
// and buttons), saves, leaves edit mode and takes a screenshot. The saved
// file differs from the original by exactly the lines the edit is about, and
// the file loaded afresh draws, pixel for pixel, the panel the window showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "host/compose/panel_session.h"
#include "host/window/letterbox.h"
#include "host/window/window_step.h"
#include "tests/panel/line_diff.h"
#include "virtual_display.h"
#include "window_pictures.h"

namespace panel {
namespace {

using test::Image;

// The size of the virtual screen in pixels. The checks do not rely on it for the window's own
// size, which expect_drawn_as takes from the screenshot.
constexpr int ScreenWidth = 1280, ScreenHeight = 800;

// A small panel with comments, odd spacing and a number written with a point.
constexpr char Original[] = R"(# A small panel for the editor's window tests.
[panel]
width = 640      # panel pixels
height = 360
background = "#2b2d30"

[[shape]]   # the plate under two gauges
kind = "rect"
x = 20
y = 20
width = 270
height = 200
colour = "#3a3d42"

[[label]]
text = "ENGINES"
x = 40
y = 240
size = 12

[[gauge]]
module = "rpm_left"
x = 40
y = 40
width = 100

[[gauge]]
module  =  "oil_pressure"     # odd spacing
x = 160.0
y = 40
width = 100

[[gauge]]
module = "voltmeter"
x = 400
y = 200
width = 120
)";

// Binary, so that the comparison with Original is byte for byte. A file that cannot be opened
// reads as an empty string, which shows up as a difference and not as an exception.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

PanelSessionOptions parked(const std::string& layout, double scale) {
  PanelSessionOptions o;
  o.layout_path = layout;
  o.scale = scale;
  return o;
}

// The layout's panel drawn headless, parked and paused as the window runs.
Image fresh_render(const std::string& layout, double scale) {
  // One step of the panel comes before the drawing. Paused and without a scenario, the session
  // matches the state the runner is started in, which is what lets the two pictures be compared
  // exactly.
  PanelSession session(parked(layout, scale));
  step_panel(session, {.paused = true, .time_scale = 1}, 1.0 / 18);
  session.view().draw(true);
  return test::image_of(session.view().frame());
}

// A gauge's place in panel pixels. The layouts here give a gauge no height, so the height has to
// come from the loaded panel and not from the file.
struct GaugeBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// Where the original places each gauge, as the panel sizes it.
GaugeBox gauge_box(const std::string& layout, const std::string& module) {
  // Scale 1 keeps the boxes in panel pixels, the unit in which scripts give their points.
  PanelSession session(parked(layout, 1));
  for (const auto& p : session.view().gauges())
    if (p->placement.module == module) return {p->x, p->y, p->width, p->height};
  // The failure does not stop the test: the caller goes on with an empty box at 0, 0.
  ADD_FAILURE() << module << " is not on the panel";
  return {};
}

// A number as scripts write it. The stream's default of six significant digits drops binary
// rounding noise, so 1.2 + 0.1 comes out as 1.3; from a million on it would turn to exponent form.
std::string n(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// One virtual display serves a whole suite, while each test gets its own folder and a new copy of
// Original, so that a saved edit cannot reach the next test.
class WindowEditor : public ::testing::Test {
 protected:
  // Failing here would not say which case is concerned, so the outcome is kept in display_ and
  // display_error_ and SetUp reports it. Without a server display_ stays null and the tests are
  // skipped.
  static void SetUpTestSuite() {
    if (test::VirtualDisplay::find_server().empty()) return;
    display_ = new test::VirtualDisplay;
    if (!display_->start(ScreenWidth, ScreenHeight, display_error_)) {
      // A null display_ is how SetUp knows that the start failed, so a display that did not start
      // is not kept.
      delete display_;
      display_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    // WindowEdit derives from this fixture and shares the static pointer; cleared, it is ready for
    // the next suite's display.
    display_ = nullptr;
  }
  void SetUp() override {
    // This comes before the null check, since a missing server also leaves display_ null and
    // should skip the test, not fail it.
    if (test::VirtualDisplay::find_server().empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << display_error_;
    folder_ = test::new_temp_folder();
    ASSERT_FALSE(folder_.empty());
    layout_ = folder_ + "/small.toml";
    // The temporary stream closes at the end of the statement, so the whole file is on the disk
    // before a window opens it.
    std::ofstream(layout_) << Original;
  }
  void TearDown() override {
    std::error_code ec;
    // The folder is empty when SetUp skipped or stopped early, as TearDown runs even then. The
    // error code keeps a failed removal from throwing.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  // Runs the window on the layout with this script ("shotN.png" lands in the test's folder).
  test::ChildResult run(std::string script, std::vector<std::string> extra = {}, bool expect_success = true) {
    // With the folder "/t/a", " shot0.png" becomes " /t/a/shot0.png", and the search goes on 4 + 2
    // characters later, at the "s". The leading space in the pattern keeps the action word
    // "screenshot" from matching.
    for (size_t at = 0; (at = script.find(" shot", at)) != std::string::npos; at += folder_.size() + 2)
      script.replace(at, 1, " " + folder_ + "/");
    // The fold at 0.2 s is put ahead of the case's own steps, which begin at 0.5 s or later. A
    // case's first line is therefore the second line of the file.
    const std::string script_path = folder_ + "/edit.script";
    // The editor's window folded to its title bar, so that it covers no item.
    std::ofstream(script_path) << "0.2 button fold\n" << script;
    // Paused and without a scenario the flight stands still, as in fresh_render; otherwise the
    // instruments would differ between the two pictures. The layout and the mode come in `extra`.
    std::vector<std::string> args = {WINDOW_RUNNER, "--no-scenario", "--paused", "--script", script_path};
    args.insert(args.end(), extra.begin(), extra.end());
    test::ChildOptions options;
    // The child is tied to the virtual display through X11, and the Wayland variable is taken
    // away, so that no window opens on the desktop the tests were started from.
    options.env = {"DISPLAY=" + display_->name(), "SDL_VIDEODRIVER=x11"};
    options.unset = {"WAYLAND_DISPLAY"};
    options.timeout_s = 180;
    test::ChildResult r = test::run_child(args, options);
    // EXPECT and not ASSERT, as this method returns a value. A script that fails to close its
    // window ends here, after the timeout.
    EXPECT_FALSE(r.timed_out) << "the window did not close\n" << r.err;
    EXPECT_EQ(r.signal, 0) << r.err;
    // A case that expects a refusal checks the exit status itself.
    if (expect_success) {
      EXPECT_EQ(r.status, 0) << r.err;
    }
    return r;
  }

  // Loads the picture that the script's "shot<k>.png" asked for. A missing one is a failure and
  // gives an empty image, so callers that compare pictures check for that first.
  Image shot(int k) {
    const std::string path = folder_ + "/shot" + std::to_string(k) + ".png";
    Image image = test::load_png(path);
    EXPECT_FALSE(image.empty()) << path << " was not written";
    return image;
  }

  // The window's screenshot against the layout file drawn afresh.
  void expect_drawn_as(const Image& window, const std::string& layout) {
    ASSERT_FALSE(window.empty());
    const Layout l = load_layout(layout);
    // The same fitting as the window's, applied to the screenshot's size. In a window of 1280 x
    // 800 the 640 x 360 panel would get the scale 2, and stand 1280 x 720 large at y = 40.
    const Letterbox box = fit_panel(l.width, l.height, window.width, window.height);
    const Image shown = test::crop(window, box.x, box.y, box.width, box.height);
    const Image expected = fresh_render(layout, box.scale);
    // Sizes are settled before the pixels, since a count of differing pixels means little between
    // pictures of unlike size.
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    const test::Difference d = test::difference(shown, expected);
    EXPECT_TRUE(d.none()) << d.count << " pixels differ, within (" << d.x0 << ", " << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";
  }

  static test::VirtualDisplay* display_;
  static std::string display_error_;
  std::string folder_, layout_;
};

test::VirtualDisplay* WindowEditor::display_ = nullptr;
std::string WindowEditor::display_error_;

// A drag of the pointer from one panel point to another in a few steps, from time t.
std::string drag(double t, double x0, double y0, double x1, double y1, const std::string& held = "") {
  // A press, four moves a tenth of a second apart, then the release at t + 0.5. From (410, 210) to
  // (430, 240) the moves go to (415, 217.5), (420, 225), (425, 232.5) and (430, 240). A step that
  // follows the drag has to come later than t + 0.5.
  std::string s = n(t) + " press " + n(x0) + " " + n(y0) + (held.empty() ? "" : " " + held) + "\n";
  for (int i = 1; i <= 4; ++i) s += n(t + 0.1 * i) + " move " + n(x0 + (x1 - x0) * i / 4) + " " + n(y0 + (y1 - y0) * i / 4) + "\n";
  return s + n(t + 0.5) + " release\n";
}

// One edit and its trace in the file. The script is a plain function pointer, so the lambdas
// capture nothing and get the gauges' boxes as arguments. Its steps must be over before 3 s, when
// the test saves.
struct EditCase {
  const char* name;
  // The edit, from the time 1 s on (the gauges' boxes given).
  std::string (*script)(const GaugeBox& rpm, const GaugeBox& oil, const GaugeBox& volts);
  // Lines with a minus carry their number in the original, lines with a plus their number in the
  // saved file. The way a number was written counts too: 160.0 aligned to 20 is saved as 20.0.
  const char* changed;  // the lines the saved file differs by (tests/panel/line_diff.h)
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Gauges are taken 10 pixels inside their corner, so only the length of a drag matters. In
// MoveSnappingToThePanelsCentre the voltmeter goes left by 78, to x = 322, and its left edge
// settles on the panel's middle, 640 / 2 = 320. The band from (10, 10) to (300, 225) encloses the
// plate and two gauges, but not the label at y = 240; the plate's x = 20 is the leftmost edge, so
// the plate itself does not change.
const EditCase EditCases[] = {
    {"MoveWithoutSnapping",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // Snapping to items is switched off first, so the drag of 20 and 30 arrives unaltered: 400
       // becomes 420 and 200 becomes 230.
       return "1 button snap-items\n" + drag(1.2, v.x + 10, v.y + 10, v.x + 30, v.y + 40);
     },
     "-35: x = 400\n-36: y = 200\n+35: x = 420\n+36: y = 230\n"},
    {"MoveSnappingToThePanelsCentre",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string { return drag(1, v.x + 10, v.y + 10, v.x - 68, v.y + 10); },
     "-35: x = 400\n+35: x = 320\n"},
    {"MoveSnappingToTheGrid",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // The drag of 13 and 17 leads to (413, 217). On a grid of 25 the nearest lines are 425, 12
       // away against 13 to 400, and 225.
       return "1 button snap-items\n1 key G\n1 field grid 25\n" + drag(1.2, v.x + 10, v.y + 10, v.x + 23, v.y + 27);
     },
     "-35: x = 400\n-36: y = 200\n+35: x = 425\n+36: y = 225\n"},
    {"ResizeWithoutSnapping",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // The click selects the gauge before its lower right corner is pulled. Pulled by 31, the
       // width goes from 120 to 151; the file has no height for it, so one line changes.
       return "1 button snap-items\n1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n" +
              drag(1.3, v.x + v.width, v.y + v.height, v.x + v.width + 31, v.y + v.height + 2);
     },
     "-37: width = 120\n+37: width = 151\n"},
    {"ResizeSnappingToTheGrid",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // Pulled by 33 the width would be 153; the grid, at the spacing it starts with, makes it
       // 150.
       return "1 button snap-items\n1 key G\n1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n" +
              drag(1.3, v.x + v.width, v.y + v.height, v.x + v.width + 33, v.y + v.height + 2);
     },
     "-37: width = 120\n+37: width = 150\n"},
    {"NudgeOneAndTen",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // An arrow key moves by 1 and with Shift by 10, so x becomes 401 and two presses downwards
       // take y from 200 to 220.
       return "1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 key Right\n1.3 key Shift+Down\n1.4 key Shift+Down\n";
     },
     "-35: x = 400\n-36: y = 200\n+35: x = 401\n+36: y = 220\n"},
    {"ShiftClickTwoAndAlignTheirTops",
     [](const GaugeBox& r, const GaugeBox&, const GaugeBox& v) -> std::string {
       // Shift adds the voltmeter to the selection. The tops go to the higher of the two, 40,
       // where rpm_left already stands, so only the voltmeter's y is rewritten.
       return "1 click " + n(r.x + 10) + " " + n(r.y + 10) + "\n1.2 click " + n(v.x + 10) + " " + n(v.y + 10) +
              " Shift\n1.4 key Alt+Up\n";
     },
     "-36: y = 200\n+36: y = 40\n"},
    {"BandSelectAndAlignLeftEdgesByTheButton",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox&) -> std::string { return drag(1, 10, 10, 300, 225) + "1.8 button align-left\n"; },
     "-23: x = 40\n+23: x = 20\n-29: x = 160.0\n+29: x = 20.0\n"},
    {"AddFromThePalette",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox&) -> std::string {
       // The gauge lands with its corner where the pointer is released, not where it passed on the
       // way. Its block goes behind the last line of the file, after a blank line.
       return "1 palette pitot_heat\n1.1 move 300 250\n1.2 move 200 240\n1.3 release\n";
     },
     "+38: \n+39: [[gauge]]\n+40: module = \"pitot_heat\"\n+41: x = 200\n+42: y = 240\n+43: width = 93\n"},
    {"Delete",
     [](const GaugeBox&, const GaugeBox& o, const GaugeBox&) -> std::string { return "1 click " + n(o.x + 10) + " " + n(o.y + 10) + "\n1.2 key Delete\n"; },
     "-28: module  =  \"oil_pressure\"     # odd spacing\n-29: x = 160.0\n-30: y = 40\n-31: width = 100\n-32: \n-33: [[gauge]]\n"},
    {"UndoOfTwoNudgesLeavesOne",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // Each nudge is undone by itself: 402 goes back to 401, not to 400.
       return "1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 key Right\n1.3 key Right\n1.4 key Ctrl+Z\n";
     },
     "-35: x = 400\n+35: x = 401\n"},
    {"RedoAfterUndoOfADrag",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox& v) -> std::string {
       // The drag is released at 1.6 s, so the undo at 1.8 s finds it finished. After the redo y
       // is again 200 + 50; x is unchanged, as the drag goes straight down.
       return "1 button snap-items\n" + drag(1.1, v.x + 10, v.y + 10, v.x + 10, v.y + 60) +
              "1.8 key Ctrl+Z\n1.9 key Ctrl+Shift+Z\n";
     },
     "-36: y = 200\n+36: y = 250\n"},
    {"APlateAddedAtThePointerThenResizedByItsCorner",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox&) -> std::string {
       // The new plate has its corner at the pointer, (300, 280), and is 120 x 60, so its lower
       // right corner is at (420, 340). Pulled by 20 and 10 it becomes 140 x 70. Its block is put
       // after the last shape, ahead of the label.
       return "1 button snap-items\n1 move 300 280\n1.1 key P\n1.3 click 310 290\n" + drag(1.5, 420, 340, 440, 350);
     },
     "+15: [[shape]]\n+16: kind = \"rect\"\n+17: x = 300\n+18: y = 280\n+19: width = 140\n+20: height = 70\n+21: colour = \"#3a3d42\"\n+22: \n"},
    {"ALabelsTextTypedInItsField",
     [](const GaugeBox&, const GaugeBox&, const GaugeBox&) -> std::string { return std::string("1 click 45 245\n1.2 field text ENGINE START\n"); },
     "-16: text = \"ENGINES\"\n+16: text = \"ENGINE START\"\n"},
};

class WindowEdit : public WindowEditor, public ::testing::WithParamInterface<EditCase> {};

TEST_P(WindowEdit, SavesExactlyTheLinesEditedAndTheFileDrawsWhatTheWindowShowed) {
  // The boxes are read before the run, as saving overwrites the file they come from.
  const GaugeBox rpm = gauge_box(layout_, "rpm_left"), oil = gauge_box(layout_, "oil_pressure"),
                 volts = gauge_box(layout_, "voltmeter");
  // Saved, out of edit mode, the pointer where no item is: the panel alone shows.
  const test::ChildResult r = run(GetParam().script(rpm, oil, volts) + "3 key Ctrl+S\n3.2 key E\n3.3 move 630 350\n4 screenshot shot0.png\n4.1 quit\n",
                                  {"--edit", layout_});
  const std::string saved = read_file(layout_);
  EXPECT_EQ(panel::testing::line_diff(Original, saved), GetParam().changed) << r.err;
  expect_drawn_as(shot(0), layout_);
}

INSTANTIATE_TEST_SUITE_P(Edits, WindowEdit, ::testing::ValuesIn(EditCases), [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowEditor, ClicksInEditModeSelectRatherThanWorkTheGauges) {
  // The window's first picture with the voltmeter selected shows its outline; out of edit mode none.
  const GaugeBox v = gauge_box(layout_, "voltmeter");
  // Opened with --layout the window starts out of edit mode: the first E enters it and the second
  // leaves it. The pointer is put back on the same empty spot before the last picture, so that
  // only a change of the panel could make it differ from the first.
  run("0.5 move 630 350\n1 screenshot shot0.png\n1.2 key E\n1.5 click " + n(v.x + 10) + " " + n(v.y + 10) +
      "\n2 screenshot shot1.png\n2.2 key E\n2.5 move 630 350\n3 screenshot shot2.png\n3.1 quit\n",
      {"--layout", layout_});
  const Image before = shot(0), editing = shot(1), after = shot(2);
  ASSERT_FALSE(before.empty() || editing.empty() || after.empty());
  EXPECT_FALSE(test::difference(before, editing).none()) << "edit mode draws outlines over the panel";
  EXPECT_TRUE(test::difference(before, after).none()) << "out of edit mode the panel is as it was";
  EXPECT_EQ(read_file(layout_), Original) << "nothing was edited";
}

TEST_F(WindowEditor, AnEditTheLayoutWouldRefuseIsRefusedAsItIsMadeInOneLine) {
  const GaugeBox v = gauge_box(layout_, "voltmeter");
  // 9000 lies beyond the panel's 640 pixels and a width of 0 is no width. Both values are turned
  // down when typed, so the save that follows has nothing to write, and the window still ends with
  // status 0.
  const test::ChildResult r = run("1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 field x 9000\n1.3 field width 0\n2 key Ctrl+S\n2.1 quit\n",
                                  {"--edit", layout_});
  EXPECT_EQ(read_file(layout_), Original);
  size_t lines = 0;
  for (size_t at = 0; (at = r.err.find("panel: script line", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2u) << r.err;
  // Each refusal is told once, in one line.
  for (const std::string says : {"x lies off the panel", "width must lie"}) {
    size_t told = 0;
    for (size_t at = 0; (at = r.err.find(says, at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 1u) << says << "\n" << r.err;
  }
}

TEST_F(WindowEditor, LeavingWithUnsavedEditsAsksAndStayingKeepsThemUntilSaved) {
  const GaugeBox v = gauge_box(layout_, "voltmeter");
  // Esc asks; "stay" keeps the window; saved, Esc closes it without a scripted quit.
  const test::ChildResult r =
      run("1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 key Right\n1.4 key Esc\n2 screenshot shot0.png\n2.2 button stay\n"
          "2.5 key Ctrl+S\n3 key Esc\n",
          {"--edit", layout_});
  EXPECT_EQ(panel::testing::line_diff(Original, read_file(layout_)), "-35: x = 400\n+35: x = 401\n");
  // The picture is taken at 2 s, between Esc at 1.4 s and the answer at 2.2 s, so it exists only
  // if the first Esc did not close the window.
  EXPECT_FALSE(shot(0).empty()) << "the window was still open after Esc with unsaved edits";
}

TEST_F(WindowEditor, LeavingWithoutSavingLeavesTheFileAsItWas) {
  const GaugeBox v = gauge_box(layout_, "voltmeter");
  // The script has no quit: the button itself has to close the window, or the run ends in its
  // timeout.
  run("1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 key Right\n1.4 key Esc\n2 button leave\n", {"--edit", layout_});
  EXPECT_EQ(read_file(layout_), Original);
}

TEST_F(WindowEditor, EditingAMissingFileStartsEmptyAndMakesItOnTheFirstSave) {
  const std::string fresh = folder_ + "/new_panel.toml";
  // The pointer goes to (2, 2) before the picture, away from the gauge dropped at (100, 100).
  run("1 palette voltmeter\n1.1 move 100 100\n1.2 release\n2 key Ctrl+S\n2.2 key E\n2.3 move 2 2\n3 screenshot shot0.png\n3.1 quit\n",
      {"--edit", fresh});
  ASSERT_TRUE(std::filesystem::exists(fresh));
  const Layout l = load_layout(fresh);
  ASSERT_EQ(l.gauges.size(), 1u);
  EXPECT_EQ(l.gauges[0].module, "voltmeter");
  EXPECT_EQ(l.gauges[0].x, 100);
  expect_drawn_as(shot(0), fresh);
}

TEST_F(WindowEditor, EditingAFileThatIsNoLayoutIsRefusedInOneLine) {
  std::ofstream(layout_) << "[panel]\nwidth = 5\n";
  // A refusal is what is wanted here, so run must not insist on status 0.
  const test::ChildResult r = run("1 quit\n", {"--edit", layout_}, false);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(layout_), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(WindowEditor, SaveAsWritesANewFileAndLeavesTheOriginal) {
  const std::string other = folder_ + "/other.toml";
  const GaugeBox v = gauge_box(layout_, "voltmeter");
  // The nudge to 399 goes to the new file alone, though the editor was opened on the original.
  run("1 click " + n(v.x + 10) + " " + n(v.y + 10) + "\n1.2 key Left\n1.4 field save-as " + other + "\n2 quit\n", {"--edit", layout_});
  EXPECT_EQ(read_file(layout_), Original);
  EXPECT_EQ(panel::testing::line_diff(Original, read_file(other)), "-35: x = 400\n+35: x = 399\n");
}

// Writes the file whole under another name and moves it over, as editors do.
void replace_file(const std::string& path, const std::string& text) {
  // The stream is closed before the rename, and the rename replaces the old file in one step, so
  // the watching window cannot read a half-written layout.
  std::ofstream(path + ".new") << text;
  std::filesystem::rename(path + ".new", path);
}

bool wait_for(const std::string& path, double seconds) {
  // A steady clock, so that a change of the system's time neither shortens nor lengthens the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The picture is written whole before the window goes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}

TEST_F(WindowEditor, ALayoutChangedOnTheDiskWhileWatchedRearrangesThePanelAndABrokenOneIsRefused) {
  std::string moved = Original;
  // The voltmeter's is the one line with "x = 400", and both texts are 7 characters long.
  moved.replace(moved.find("x = 400"), 7, "x = 300");
  const std::string moved_path = folder_ + "/moved_copy.toml";
  // A copy under another name, since the watched file is broken by the end and could not be loaded
  // for the comparison.
  std::ofstream(moved_path) << moved;
  // The text editor's part: once the window has shown the original, the
  // layout is changed; once it has shown that, it is broken.
  std::thread editor([&] {
    // Waiting for the pictures ties each change to what the window has already shown. If one fails
    // to come, the thread gives up after 120 s and the join below still returns. The pictures are
    // 3 s apart, which leaves the window time to notice a change.
    if (!wait_for(folder_ + "/shot0.png", 120)) return;
    replace_file(layout_, moved);
    if (!wait_for(folder_ + "/shot1.png", 120)) return;
    replace_file(layout_, moved + "\n[[gauge]]\nmodule = \"clock\"\nx = 9000\n");
  });
  const test::ChildResult r =
      run("0.5 move 630 350\n1 screenshot shot0.png\n4 screenshot shot1.png\n7 screenshot shot2.png\n7.1 quit\n", {"--layout", layout_, "--watch"});
  // The thread uses this test's variables by reference and must be joined before they go;
  // destroying it unjoined would end the whole program.
  editor.join();
  expect_drawn_as(shot(1), moved_path);
  EXPECT_TRUE(test::difference(shot(1), shot(2)).none()) << "the broken file left the panel as it was";
  EXPECT_FALSE(test::difference(shot(0), shot(1)).none());
  size_t refusals = 0;
  for (size_t at = 0; (at = r.err.find("kept as it was", at)) != std::string::npos; ++at) ++refusals;
  // The broken file stays in place until the window closes, yet it is reported once.
  EXPECT_EQ(refusals, 1u) << r.err;
}

}  // namespace
}  // namespace panel
