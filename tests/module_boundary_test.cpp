// The worker boundary: no code of a module ever runs in the panel's own
// process. A module is copied, tried and described by a worker of its own;
// the host checks the description as it checks a module file; the copy that
// was tried is what runs; and load-time code that misbehaves once it is not
// being tried stops only its own gauge.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "host/compose/panel_view.h"
#include "host/contain/described_module.h"
#include "host/contain/description.h"
#include "host/probe/probe.h"
#include "support.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

// The behaviour completes the file name: "exit" gives after_trial/after_trial_exit.so below the
// test modules' folder. These modules have a folder of their own, which the first test hands to
// list.
std::string after_trial(const std::string& behaviour) {
  return test::test_module_dir() + "/after_trial/after_trial_" + behaviour + ".so";
}

// Reads in binary, so the bytes can be hashed or written back unchanged. A file that cannot be
// opened gives an empty string and no error.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t count_lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// ---- Load-time code runs in workers only.

TEST(Boundary, NoCommandRunsAModulesLoadTimeCodeInItsOwnProcess) {
  // The path goes to each command in PANEL_TEST_LOAD_NOTES. A load of the module leaves a note
  // there of two words, the program it happened in and the mode.
  const std::string dir = test::temp_dir(), notes = dir + "/loaded-by";
  const std::string module = after_trial("logs");
  const std::vector<std::vector<std::string>> commands = {
      {"check", module},
      {"--modules", fs::path(module).parent_path().string(), "list"},
      {"probe", module, "--do", "update:3"},
      {"probe", module, "--in-process", "--do", "update"},
      {"render", module, "--out", dir + "/one.png"},
  };
  for (const auto& args : commands) {
    // Starts each command with no notes, so that a load by one command is not counted against the
    // next.
    fs::remove(notes);
    const test::CommandResult r = test::run_panel(args, {"PANEL_TEST_LOAD_NOTES=" + notes});
    EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
    // A confined worker may write no file (where the kernel has Landlock),
    // so its loads may leave no note; the panel's own process is not
    // confined, and a load there always does.
    std::ifstream in(notes);
    std::string program, mode;
    int runs_here = 0;
    // --in-process runs the gauge here on purpose, from the copy a worker tried and described.
    const bool in_process = args.size() > 2 && args[2] == "--in-process";
    // A note from panel itself is accepted only for a run under --in-process. The same program
    // noting any other mode, such as a trial, still fails, with or without that option. With no
    // notes file the loop simply does not run.
    while (in >> program >> mode) {
      if (program == "panel" && in_process && mode == "run") ++runs_here;
      else EXPECT_EQ(program, "panel-gauge-worker") << args[0] << " loaded the module in " << program << " (" << mode << ")";
    }
    // Exactly one run is wanted in process, so here a missing note is a failure too; the other
    // commands must show none.
    EXPECT_EQ(runs_here, in_process ? 1 : 0) << args[0];
  }
  fs::remove_all(dir);
}

// The module ends its worker with exit status 0, which must not pass for success: the command
// itself has to end with 2 and name the module in its single line.
TEST(Boundary, AModuleThatExitsOutsideItsTrialIsRefusedInOneLineByEveryCommand) {
  const std::string dir = test::temp_dir();
  const std::string module = after_trial("exit");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check", module}, {"probe", module}, {"render", module, "--out", dir + "/x.png"}}) {
    const test::CommandResult r = test::run_panel(args);
    EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
    EXPECT_EQ(count_lines(r.err), 1u) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("after_trial_exit.so: ends its worker when loaded (exit status 0)"), std::string::npos) << r.err;
  }
  fs::remove_all(dir);
}

// A design of the module under test in the corner and a shipped switch beside it.
PanelDesign design_beside_pitot_heat(const std::string& module) {
  // The module under test fills x from 0 to 40 and the switch begins at 60, so a click meant for
  // the switch cannot land on its neighbour. The order matters as well: the tests read gauges()[0]
  // as the module and gauges()[1] as the switch.
  PanelDesign d;
  d.width = 200;
  d.height = 80;
  d.gauges.push_back({.module = module, .x = 0, .y = 0, .width = 40, .height = 40});
  d.gauges.push_back({.module = "pitot_heat", .x = 60, .y = 0});
  return d;
}

TEST(Boundary, AThreadStartedAtLoadThatCrashesLaterStopsOnlyItsOwnGauge) {
  Host host(make_simulated_aircraft());
  std::vector<std::string> told;
  // Set before the view is made, so that warnings given while the gauges load are collected too
  // and the count of one below covers the whole run.
  host.on_warning = [&](const std::string& w) { told.push_back(w); };
  PanelView view(host, design_beside_pitot_heat(after_trial("later_crash")), test::module_dir(), 1.0, true);
  ASSERT_EQ(view.gauges().size(), 2u);
  // This update has to come before the thread crashes: it shows that the gauge was accepted and
  // ran, so the failure found later is not a refusal at loading.
  view.update();
  EXPECT_FALSE(view.gauges()[0]->gauge->failed()) << "its trial went well";
  // Gives the module's thread time to crash while the host is doing nothing; the updates that
  // follow are where the host must notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  for (int i = 0; i < 3; ++i) {
    host.advance(1.0 / 18);
    view.update();
  }
  ASSERT_TRUE(view.gauges()[0]->gauge->failed());
  EXPECT_NE(view.gauges()[0]->gauge->failure().find("crashed (SIGSEGV"), std::string::npos) << view.gauges()[0]->gauge->failure();
  // Three updates followed the crash, yet only one warning may come: a failure is told once, not
  // again at each update.
  ASSERT_EQ(told.size(), 1u);
  // Finding the text at position 0 means the warning starts with the module's name.
  EXPECT_EQ(told[0].find("after_trial_later_crash: "), 0u) << told[0];
  EXPECT_FALSE(view.gauges()[1]->gauge->failed());
  // The point lies 20 to the right of the switch's left edge at x = 60, well clear of the failed
  // gauge.
  view.press(80, 20);
  view.release();
  view.update();
  EXPECT_EQ(host.state().variables.number(frame::token::PitotHeatSwitch), 1.0) << "the switch beside it still works";
}

// ---- The file tried is the file that runs.

TEST(Boundary, AFileSwappedIntoPlaceWhileItsTrialRunsIsNotWhatRuns) {
  const std::string dir = test::temp_dir(), path = dir + "/swapped.so";
  fs::copy_file(after_trial("slow_trial"), path);
  // Taken before the swap, because afterwards the same path holds the bytes of another module.
  const std::string tried_hash = sha256_hex(slurp(path).data(), slurp(path).size());
  // Must be set before the PendingModule is made, since that starts the trial. Half a second
  // leaves room for the poll at about 100 ms and for the swap after it, both while the trial is
  // still running.
  setenv("PANEL_TEST_TRIAL_WAIT_S", "0.5", 1);
  PendingModule pending(path, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(pending.poll()) << "the trial is still running";
  fs::copy_file(test::test_module("test_610"), path, fs::copy_options::overwrite_existing);
  pending.wait();
  unsetenv("PANEL_TEST_TRIAL_WAIT_S");
  auto module = pending.take_module();
  ASSERT_TRUE(module) << refusal_message(path, pending.problems());
  // The name and the hash each tell the two files apart: test_610 in place of the tried copy would
  // fail both.
  EXPECT_EQ(module->gauge_name(), "After Trial");
  EXPECT_EQ(module->copy()->hash(), tried_hash);
  Host host(std::make_unique<NoSystems>());
  // The gauge takes over the worker that pending held, so pending must have finished, and the
  // module been taken and checked, before this line.
  ContainedGauge gauge(host, *module, pending.take_worker());
  gauge.install();
  gauge.update();
  EXPECT_FALSE(gauge.failed()) << gauge.failure();
  // One displayed entry is expected for each element the worker described, which ties the running
  // gauge to the description from its trial.
  EXPECT_EQ(gauge.display().size(), module->descriptions().size());
  fs::remove_all(dir);
}

// The mark in the file's bytes turned from "keep" to "exit": the same size,
// and the time stamps put back as they were.
void rewrite_mark_keeping_time_stamps(const std::string& path) {
  struct stat before {};
  // A failed ASSERT leaves only this function, which has to return void for that; the calling test
  // goes on.
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string bytes = slurp(path);
  const std::string keep = "PANEL-TEST-MODE:keep";
  const size_t at = bytes.find(keep);
  ASSERT_NE(at, std::string::npos);
  // "PANEL-TEST-MODE:" is 16 characters long, so the replacement starts at the mode word. Four
  // letters replace four, which keeps the file's size and every offset in the library.
  bytes.replace(at + 16, 4, "exit");
  {
    // The inner scope closes the stream before the time stamps are put back; bytes flushed later
    // would give the file a new modification time.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // utimensat takes the access time first and the modification time second. The file's status
  // change time is not restored by this call.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  // Proves the premise of the test: size and modification time, down to the nanosecond, are as
  // before, so a comparison of those alone would see no change.
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST(Boundary, AReplacementOfTheSameSizeAndTimeStampsIsTriedAfreshUnderWatch) {
  const std::string dir = test::temp_dir(), path = dir + "/marked.so";
  fs::copy_file(after_trial("marked"), path);
  // The session looks for modules in dir, so the shipped switch has to be copied beside the marked
  // module for the layout to find both.
  fs::copy_file(test::module_dir() + "/pitot_heat.so", dir + "/pitot_heat.so");
  std::ofstream(dir + "/layout.toml") << "[panel]\nwidth = 200\nheight = 80\nbackground = \"#303236\"\n\n"
                                         "[[gauge]]\nmodule = \"marked\"\nx = 0\ny = 0\nwidth = 40\n\n"
                                         "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n";
  std::vector<std::string> told;
  PanelSessionOptions o{.module_dir = dir, .layout_path = dir + "/layout.toml", .watch = true,
                        .on_warning = [&](const std::string& w) { told.push_back(w); }};
  PanelSession session(o);
  // Runs the session once on the unchanged file, so that the rewrite below is a replacement of a
  // working gauge and not its first load.
  session.step(0.1);
  ASSERT_FALSE(session.view().gauges()[0]->gauge->failed());
  rewrite_mark_keeping_time_stamps(path);
  // The change is noticed and tried in its own time, so this steps for up to 20 rounds of 50 ms,
  // about a second, and stops at the first warning.
  for (int i = 0; i < 20 && told.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.step(0.1);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("marked.so: stops the host when loaded or run (exit status 0 before its trial finished)"), std::string::npos)
      << told[0];
  EXPECT_NE(told[0].find("the replacement is refused and its place marked"), std::string::npos) << told[0];
  // The old gauge does not go on running in place of the refused file: its place counts as failed,
  // while the switch beside it is untouched.
  EXPECT_TRUE(session.view().gauges()[0]->gauge->failed());
  EXPECT_FALSE(session.view().gauges()[1]->gauge->failed());
  fs::remove_all(dir);
}

// ---- probe runs contained.

TEST(Boundary, AProbeOfAGaugeThatCrashesSaysWhereAndWhyWithWhatWasSeenBefore) {
  // Status 1 is for a gauge that stops while it is being probed; a file refused beforehand gives
  // 2. The report still comes on stdout, so it can be parsed after the crash.
  const test::CommandResult r = test::run_panel({"probe", test::test_module("misbehave_null_write_update"), "--do", "update:6"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(count_lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("misbehave_null_write_update: update crashed (SIGSEGV"), std::string::npos) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  // Compares the whole object, so an added or missing field fails as well as a wrong routine or
  // cause.
  EXPECT_EQ(report["stopped"], (nlohmann::json{{"routine", "update"}, {"cause", "SIGSEGV"}})) << r.out;
  EXPECT_FALSE(report["elements"].empty()) << "what was seen before";
}

class EveryShippedModule : public testing::TestWithParam<std::string> {};

TEST_P(EveryShippedModule, ProbesTheSameContainedAndInProcess) {
  // This session only serves to learn where the module's mouse areas are; the reports compared
  // below come from two separate commands.
  ProbeSession first(ProbeOptions{.module = GetParam()});
  std::vector<std::string> args{"probe", GetParam(), "--do", "update:2", "--do", "dt:0.5", "--do", "select:1"};
  int clicks = 0;
  for (const ResolvedArea& a : first.gauge().mouse().areas()) {
    // The count goes up only for areas that have a child, because the test before it skips the
    // others first. At most three areas are clicked, each in its middle.
    if (!a.child || ++clicks > 3) continue;
    args.insert(args.end(), {"--do", "click:" + std::to_string(a.x + a.width / 2) + "," + std::to_string(a.y + a.height / 2)});
  }
  // Updates once more after the clicks, so that what they changed can show in both reports.
  args.insert(args.end(), {"--do", "update:3"});
  const test::CommandResult contained = test::run_panel(args);
  // Added last to the same list, so the two commands differ in this one option.
  args.push_back("--in-process");
  const test::CommandResult here = test::run_panel(args);
  ASSERT_EQ(contained.status, 0) << contained.err;
  ASSERT_EQ(here.status, 0) << here.err;
  // The reports must match byte for byte, so nothing that depends on the process, such as an
  // address or a time, may appear in them.
  EXPECT_EQ(contained.out, here.out);
}

// The file's stem names the test, as in pitot_heat for pitot_heat.so. GoogleTest wants letters,
// digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Modules, EveryShippedModule, testing::ValuesIn(find_module_files(test::module_dir())),
                         [](const testing::TestParamInfo<std::string>& info) { return fs::path(info.param).stem().string(); });

// ---- The host checks what a worker describes.

struct Tampering {
  // Becomes part of the test's name, so it must be unique in the table and have no spaces or
  // punctuation.
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing; its parameter type
  // also settles what their auto stands for.
  void (*tamper)(contain::ModuleDescription&);
  const char* says;
};

// Element indices in test_elements: its tree has a static root, needles,
// strings, icons and moving images (see tests/modules/test_elements.cpp).
size_t first_of(const contain::ModuleDescription& d, frame::ElementKind kind) {
  for (size_t i = 0; i < d.elements.size(); ++i)
    if (d.elements[i].element.kind == kind) return i;
  // Falls back to the root when no element has the kind. The row would then change the wrong
  // element and its expected message would most likely be missing.
  return 0;
}

// Each row spoils a description that was good before it. The code counts elements from 0 and the
// messages from 1, so a change to elements[2] is reported as element 3. A new check in the host
// needs a row here with a fragment of its message.
const Tampering Tamperings[] = {
    {"HeaderVersion", [](auto& d) { d.header_version = 5; }, "header version 5 (700 or 610 expected)"},
    {"NoName", [](auto& d) { d.gauge_name.clear(); }, "the gauge has no readable name"},
    {"ZeroWidth", [](auto& d) { d.default_width_mm = 0; }, "the gauge declares a default width of 0 mm"},
    {"NoElements", [](auto& d) { d.elements.clear(); }, "the gauge has no root element"},
    {"IndexOutOfOrder", [](auto& d) { d.elements[2].element.index = 7; }, "element 3 is described as element 7 (out of tree order)"},
    {"ParentAfterChild", [](auto& d) { d.elements[1].element.parent = 3; }, "element 2 has parent 3, which comes after it"},
    {"ParentOfNothing", [](auto& d) { d.elements[1].element.parent = 0; }, "element 2 has parent 0, which is no element"},
    {"RootWithParent", [](auto& d) { d.elements[0].element.parent = 1; }, "the root element has parent 1 (the root has none)"},
    {"UnknownKind", [](auto& d) { d.elements[1].element.kind = frame::ElementKind(3); }, "element 2 has unknown kind 3"},
    {"RootNotStatic",
     [](auto& d) {
       // With two calibration rows the root is a plausible needle, so its kind is what remains to
       // be refused.
       d.elements[0].element.kind = frame::ElementKind::Needle;
       d.elements[0].calibration_rows = 2;
     },
     "the root element is not a static image"},
    {"MissingBitmap", [](auto& d) { d.elements[0].element.resource_id = 0x7777; }, "the root element names bitmap 0x7777, which the module does not carry"},
    {"IconStatesPastTheLastId",
     [](auto& d) {
       // The bitmap of the second state is INT32_MAX + 1 = 0x80000000, beyond a signed 32-bit id,
       // so the check must add in a wider type. The next row does the same for a moving image:
       // INT32_MAX - 1 is 0x7FFFFFFE, and three further on is 0x80000001.
       auto& e = d.elements[first_of(d, frame::ElementKind::Icon)].element;
       e.resource_id = INT32_MAX;
       e.state_count = 2;
     },
     "names bitmap 0x80000000, which the module does not carry"},
    {"MovingWindowPastTheLastId",
     [](auto& d) { d.elements[first_of(d, frame::ElementKind::MovingImage)].element.resource_id = INT32_MAX - 1; },
     "names bitmap 0x80000001, which the module does not carry"},
    {"TooManyIconStates", [](auto& d) { d.elements[first_of(d, frame::ElementKind::Icon)].element.state_count = 5000; }, "an icon of 5000 states"},
    {"NoCalibration", [](auto& d) { d.elements[first_of(d, frame::ElementKind::Needle)].calibration_rows = 0; }, "calibration of 0 rows"},
    {"NoTextLength", [](auto& d) { d.elements[first_of(d, frame::ElementKind::String)].element.string.max_chars = 0; }, "a text length of 0 characters"},
    {"HugeTextBox", [](auto& d) { d.elements[first_of(d, frame::ElementKind::String)].element.string.box = {9000, 10}; }, "a text box of 9000 x 10"},
    {"LongFontName",
     [](auto& d) { d.elements[first_of(d, frame::ElementKind::String)].element.string.font_face = std::string(32, 'A'); },
     "its font name is not ended"},
    {"TooManyHighlights", [](auto& d) { d.elements[first_of(d, frame::ElementKind::String)].highlight_count = 300; }, "its highlight list is not ended"},
    {"StyleOnANeedle",
     [](auto& d) { d.elements[first_of(d, frame::ElementKind::Needle)].element.string.max_chars = 4; },
     "describes a text style but is no string"},
    {"UnknownFailureAction", [](auto& d) { d.elements[1].failures = {{77, 9}}; }, "failure key 77 has unknown action 9"},
    {"FailureKeyZero", [](auto& d) { d.elements[1].failures = {{0, 1}}; }, "its failure list holds a key of 0"},
    {"TokenZero", [](auto& d) { d.bound_tokens.push_back(0); }, "its bound tokens include token 0"},
    {"ChildOutsideParents",
     [](auto& d) { d.mouse_areas.insert(d.mouse_areas.begin(), DeclaredMouseArea{.kind = frame::MouseAreaKind::Child}); },
     "mouse area 1: a child outside every parent"},
    {"UnknownMouseKind", [](auto& d) { d.mouse_areas[0].kind = frame::MouseAreaKind(9); }, "mouse area 1 has unknown kind 9"},
    {"ParentNeverEnded", [](auto& d) { d.mouse_areas.pop_back(); }, "the mouse area list ends inside a parent"},
    {"NegativeBox", [](auto& d) { d.mouse_areas[0].box.width = -3; }, "mouse area 1 has a box of negative size"},
};

void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }

class TamperedDescription : public testing::TestWithParam<Tampering> {};

TEST_P(TamperedDescription, IsRefusedWithTheMessageAModuleFileGets) {
  auto file = ModuleFile::open(test::test_module("test_elements"));
  contain::ModuleDescription d = contain::describe(*file);
  // Some rows change mouse_areas[0] or remove the last area, which would be undefined on an empty
  // list.
  ASSERT_FALSE(d.mouse_areas.empty());
  // The untouched description must give no problem, so whatever is found later comes from the
  // tampering.
  EXPECT_EQ(contain::check_description(d, file->bitmaps(), {}, {}), std::vector<std::string>{});
  GetParam().tamper(d);
  // Through the wire and back, as a worker's message comes.
  std::string bytes;
  contain::write_description(bytes, d);
  contain::ModuleDescription arrived;
  // Reading must succeed even with the spoiled value: the wire format carries it as it is, and
  // refusing it is the work of check_description.
  ASSERT_TRUE(contain::read_description(bytes, arrived));
  const auto problems = contain::check_description(arrived, file->bitmaps(), {}, {});
  ASSERT_FALSE(problems.empty());
  // One change can break several rules, so the expected message may stand anywhere among the
  // problems.
  bool found = false;
  for (const std::string& p : problems) found = found || p.find(GetParam().says) != std::string::npos;
  EXPECT_TRUE(found) << testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(Fields, TamperedDescription, testing::ValuesIn(Tamperings),
                         [](const testing::TestParamInfo<Tampering>& info) { return std::string(info.param.name); });

TEST(Description, EveryShippedModulesDescriptionComesThroughTheWireUnchanged) {
  for (const std::string& path : find_module_files(test::module_dir())) {
    auto file = ModuleFile::open(path);
    const contain::ModuleDescription d = contain::describe(*file);
    std::string bytes;
    contain::write_description(bytes, d);
    contain::ModuleDescription back;
    ASSERT_TRUE(contain::read_description(bytes, back)) << path;
    // Needs every field to survive the trip: a field added to the description but left out of the
    // writer or reader shows up here once a shipped module gives it a value other than its
    // default.
    EXPECT_EQ(back, d) << path;
    EXPECT_EQ(contain::check_description(back, file->bitmaps(), {}, {}), std::vector<std::string>{}) << path;
    // Cut short anywhere, it is refused as unreadable.
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 64)
      EXPECT_FALSE(contain::read_description(std::string_view(bytes).substr(0, n), back)) << path << " cut at " << n;
  }
}

TEST(Description, AWorkersProblemsArriveBoundedAndPrintable) {
  contain::ModuleDescription d;
  // One problem of 5015 characters, with an escape sequence and a line break near its start:
  // printed raw, it could colour a terminal or split a refusal meant to be one line.
  d.problems = {"crashes \x1b[31m\r\n" + std::string(5000, 'x')};
  std::string bytes;
  contain::write_description(bytes, d);
  contain::ModuleDescription back;
  ASSERT_TRUE(contain::read_description(bytes, back));
  // The line break inside the text must not turn one problem into two.
  ASSERT_EQ(back.problems.size(), 1u);
  EXPECT_EQ(back.problems[0].find_first_of("\x1b\r\n"), std::string::npos) << back.problems[0].substr(0, 40);
  // Leaves some room above the cut instead of fixing its exact length; the 5000 letters alone
  // would go far past it.
  EXPECT_LT(back.problems[0].size(), 2100u);
}

}  // namespace
}  // namespace panel
