// Bad input given to the panel command as a hostile user would give it:
// folders that cannot be searched, files that are no files, modules whose
// load-time code ends, loops or eats memory, absurd sizes, names that would
// break a message apart. Every case ends promptly with its exit status and
// one line on stderr naming the file or argument and the problem (or does
// the right thing).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "host/contain/described_module.h"
#include "support.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

// Files every case may name, made once: {dir} in a case stands for their folder.
class BadFiles {
 public:
  static const std::string& dir() {
    static const std::string d = make();
    return d;
  }

 private:
  static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string make() {
    const std::string d = test::temp_dir();
    mkfifo((d + "/fifo.toml").c_str(), 0600);
    mkfifo((d + "/fifo.so").c_str(), 0600);
    mkfifo((d + "/fifo.png").c_str(), 0600);
    fs::create_directories(d + "/folder.toml");
    fs::create_symlink(d + "/loop", d + "/loop");
    write(d + "/huge.toml", std::string(5 << 20, '#'));
    const std::string panel = "[panel]\nwidth = 400\nheight = 200\nbackground = \"#202020\"\n";
    write(d + "/small.toml", panel + "[[gauge]]\nmodule = \"pitot_heat\"\nx = 10\ny = 10\n");
    write(d + "/wide.toml", "[panel]\nwidth = 3e9\nheight = 200\nbackground = \"#202020\"\n");
    write(d + "/elsewhere.toml", panel + "[[gauge]]\nmodule = \"../../../../some/lib.so\"\nx = 10\ny = 10\n");
    write(d + "/fast_hold.toml",
          "duration_s = 100\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nhold_s = 50\nevery_s = 0.0001\n");
    write(d + "/endless_hold.toml", "duration_s = 100\n[[event]]\nt = 1\nkey = \"engine_start_left\"\nhold_s = 1e300\n");
    return d;
  }
};

struct Case {
  const char* name;
  std::vector<std::string> args;  // {dir}: the bad files' folder; {tests}: the test modules
  int status;
  std::string says;  // on stderr when status is not 0, on stdout when it is
  std::vector<std::string> env = {};
  std::string out = {};  // on stdout as well, when not empty
  // What stderr may say instead of `says`, when not empty: of two limits,
  // the one a busy machine reaches first.
  std::string or_says = {};
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string expand(std::string text) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", BadFiles::dir()}, {"{tests}", test::test_module_dir()}})
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

const std::string LongName = "/tmp/" + std::string(300, 'a');
const std::vector<std::string> NoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

const Case Cases[] = {
    // Module folders that cannot be searched, on every subcommand that searches one.
    {"ListInAFolderWithATooLongName", {"--modules", LongName, "list"}, 2, "the name is too long"},
    {"ListInAFolderThatLinksToItself", {"--modules", "{dir}/loop", "list"}, 2, "{dir}/loop: a symbolic link that loops"},
    {"ListInALoopingFolderFromTheEnvironment", {"list"}, 2, "{dir}/loop: a symbolic link that loops", {"PANEL_MODULE_DIR={dir}/loop"}},
    {"RenderAllInALoopingFolder", {"--modules", "{dir}/loop", "render", "--all", "--out", "{dir}/x.png"}, 2, "a symbolic link that loops"},
    {"RenderThePanelFromAMissingFolder", {"--modules", "{dir}/none", "render", "--out", "{dir}/x.png"}, 2, "{dir}/none: no such module folder"},
    {"RenderThePanelFromALoopingFolder", {"--modules", "{dir}/loop", "render", "--out", "{dir}/x.png"}, 2, "a symbolic link that loops"},
    {"RunFromAMissingFolder", {"--modules", "{dir}/none", "run"}, 2, "no such module folder"},
    {"ProbeInAFolderThatLinksToItself", {"--modules", "{dir}/loop", "probe", "pitot_heat"}, 2, "a symbolic link that loops"},

    // Modules that would end, stop or outgrow the host, and files that are no modules.
    // (Beside it a good module that gets no warning either: mistakes.cpp without a mistake.)
    {"CheckAModuleThatExitsAtLoad", {"check", "{tests}/misbehaving_exit.so", "{tests}/mistakes/mistake_none.so"}, 2,
     "before its trial finished"},
    {"CheckGoesOnPastAModuleThatExitsAtLoad", {"check", "{tests}/misbehaving_exit.so", "{tests}/mistakes/mistake_none.so"}, 2,
     "misbehaving_exit.so: stops the host", {}, "mistake_none.so: ok"},
    {"ProbeAModuleThatExitsAtLoad", {"probe", "{tests}/misbehaving_exit.so"}, 2, "before its trial finished"},
    {"CheckALibraryWithoutExportsThatExitsAtLoad", {"check", "{tests}/exit_without_exports.so"}, 2,
     "does not export Linkage or ImportTable"},
    {"ProbeALibraryWithoutExportsThatExitsAtLoad", {"probe", "{tests}/exit_without_exports.so"}, 2,
     "does not export Linkage or ImportTable"},
    // Spinning, it meets the trial's 3 s of processor time, unless a busy
    // machine gives it less than that within the trial's 10 s.
    {"CheckAModuleThatNeverReturns", {"check", "{tests}/slow/misbehaving_spin.so"}, 2,
     "{tests}/slow/misbehaving_spin.so: runs for more than 3 s of processor time when loaded or run", {}, {},
     "{tests}/slow/misbehaving_spin.so: does not finish loading and running within 10 s"},
    {"ProbeAModuleThatNeverReturns", {"probe", "{tests}/slow/misbehaving_spin.so"}, 2,
     "{tests}/slow/misbehaving_spin.so: runs for more than 3 s of processor time when loaded or run", {}, {},
     "{tests}/slow/misbehaving_spin.so: does not finish loading and running within 10 s"},
    {"CheckAFifo", {"check", "{dir}/fifo.so"}, 2, "{dir}/fifo.so: is not a regular file"},
    {"ProbeAFifo", {"probe", "{dir}/fifo.so"}, 2, "{dir}/fifo.so: is not a regular file"},
    {"CheckALinkToItself", {"check", "{dir}/loop"}, 2, "{dir}/loop: a symbolic link that loops"},

    // Layout and scenario files that are no files, or too large.
    {"LayoutIsAFifo", {"render", "--layout", "{dir}/fifo.toml", "--out", "{dir}/x.png"}, 2, "{dir}/fifo.toml: is not a regular file"},
    {"ScenarioIsAFifo", {"render", "--scenario", "{dir}/fifo.toml", "--out", "{dir}/x.png"}, 2, "{dir}/fifo.toml: is not a regular file"},
    {"LayoutIsEndless", {"render", "--layout", "/dev/zero", "--out", "{dir}/x.png"}, 2, "/dev/zero: is not a regular file"},
    {"LayoutIsTooLarge", {"render", "--layout", "{dir}/huge.toml", "--out", "{dir}/x.png"}, 2, "{dir}/huge.toml: is larger than 4096 KiB"},
    {"LayoutIsAFolder", {"render", "--layout", "{dir}/folder.toml", "--out", "{dir}/x.png"}, 2, "{dir}/folder.toml: is a folder"},
    {"LayoutLinksToItself", {"render", "--layout", "{dir}/loop", "--out", "{dir}/x.png"}, 2, "{dir}/loop: a symbolic link that loops"},
    {"LayoutOfAbsurdWidth", {"render", "--layout", "{dir}/wide.toml", "--out", "{dir}/x.png"}, 2, "width must lie from 16 to 16384"},
    {"LayoutLoadingALibraryFromElsewhere", {"render", "--layout", "{dir}/elsewhere.toml", "--out", "{dir}/x.png"}, 2,
     "{dir}/elsewhere.toml:6: module '../../../../some/lib.so' is no module name"},
    {"ScenarioRepeatingTooFast", {"render", "--scenario", "{dir}/fast_hold.toml", "--out", "{dir}/x.png"}, 2,
     "fast_hold.toml:6: every_s must lie from 0.01 to 86400 s"},
    {"ScenarioHoldingForEver", {"render", "--scenario", "{dir}/endless_hold.toml", "--out", "{dir}/x.png"}, 2,
     "endless_hold.toml:5: hold_s must lie from 0 to 86400 s"},

    // Options the chosen form would ignore, and pictures too large to draw.
    {"RenderAllAndAModule", {"render", "--all", "pitot_heat", "--out", "{dir}/x.png"}, 2, "either a MODULE or --all, not both"},
    {"RenderAllWithALayout", {"render", "--all", "--layout", "{dir}/small.toml", "--out", "{dir}/x.png"}, 2, "takes no --layout"},
    {"RenderAGaugeAtAMoment", {"render", "pitot_heat", "--at", "5", "--out", "{dir}/x.png"}, 2, "--at belongs to the whole panel"},
    {"RenderThePanelWithSystems", {"render", "--layout", "{dir}/small.toml", "--systems", "--out", "{dir}/x.png"}, 2,
     "--systems belongs to one gauge"},
    {"RenderThePanelTransparent", {"render", "--layout", "{dir}/small.toml", "--transparent", "--out", "{dir}/x.png"}, 2,
     "--transparent belongs to one gauge"},
    {"RenderASmallPanelAtTheLargestScale", {"render", "--layout", "{dir}/small.toml", "--scale", "16", "--out", "{dir}/x.png"}, 0, "drawn into"},
    {"RenderTheDefaultPanelTooLarge", {"render", "--scale", "16", "--out", "{dir}/x.png"}, 2, "more than a picture may have"},
    // Scales too small to show anything, on every form of render and on the window.
    {"RenderAGaugeAtATinyScale", {"render", "pitot_heat", "--scale", "1e-300", "--out", "{dir}/x.png"}, 2,
     "--scale must be from 0.0625 (1/16) to 16"},
    {"RenderAllAtATinyScale", {"render", "--all", "--scale", "0.01", "--out", "{dir}/x.png"}, 2, "--scale must be from 0.0625"},
    {"RenderThePanelAtATinyScale", {"render", "--layout", "{dir}/small.toml", "--scale", "1e-300", "--out", "{dir}/x.png"}, 2,
     "--scale must be from 0.0625"},
    {"RenderAGaugeAtTheSmallestScale", {"render", "pitot_heat", "--scale", "0.0625", "--out", "{dir}/x.png"}, 0, "drawn into"},
    {"RunAtATinyScale", {"run", "--scale", "1e-300"}, 2, "--scale"},

    // Pictures written only into regular files: a FIFO is refused at once, never waited on.
    {"RenderAGaugeIntoAFifo", {"render", "pitot_heat", "--out", "{dir}/fifo.png"}, 2,
     "--out {dir}/fifo.png: is not a regular file (a FIFO, device or socket is not written)"},
    {"RenderAllIntoAFifo", {"render", "--all", "--out", "{dir}/fifo.png"}, 2, "--out {dir}/fifo.png: is not a regular file"},
    {"RenderThePanelIntoAFifo", {"render", "--layout", "{dir}/small.toml", "--out", "{dir}/fifo.png"}, 2,
     "--out {dir}/fifo.png: is not a regular file"},
    {"RenderIntoADevice", {"render", "pitot_heat", "--out", "/dev/null"}, 2, "--out /dev/null: is not a regular file"},
    {"RenderIntoAFolder", {"render", "pitot_heat", "--out", "{dir}/folder.toml"}, 2,
     "--out {dir}/folder.toml: is a folder, not a file to write"},
    {"RenderIntoAMissingFolder", {"render", "pitot_heat", "--out", "{dir}/none/x.png"}, 2,
     "--out {dir}/none/x.png: its folder does not exist"},

    // Names and numbers in actions.
    {"ANewlineInAnAction", {"probe", "pitot_heat", "--do", "set:13\n=1"}, 2, "action \"set:13\\n=1\""},
    {"ANewlineInAModuleName", {"probe", "pitot\nheat"}, 2, "pitot\\nheat.so: no such file"},
    {"ATabBeforeAToken", {"probe", "pitot_heat", "--do", "set:\t13=1"}, 2, "TOKEN must be a whole number"},
    {"ASpaceBeforeAToken", {"probe", "pitot_heat", "--do", "set: 13=1"}, 2, "TOKEN must be a whole number"},
    {"ASubnormalValue", {"probe", "{tests}/test_elements.so", "--do", "set:100=1e-320", "--do", "update"}, 0, "\"value\": 1e-320"},
    {"AHoldOfEndlessUpdates", {"probe", "pitot_heat", "--do", "dt:1e-300", "--do", "hold:1,1,3600"}, 2,
     "a hold of 3600 s in steps of 1e-300 s is more than 1000000 steps"},
    {"AValueBeyondAnyDouble", {"probe", "pitot_heat", "--do", "set:61=1e400"}, 2, "beyond the range of a 64-bit float"},
    {"AnInfiniteValueShowsAsNull", {"probe", "{tests}/test_elements.so", "--do", "set:100=inf", "--do", "update"}, 0,
     "\"value\": null"},

    // The window without a display.
    {"RunWithoutADisplay", {"run"}, 1, "no display to open the panel window on", NoDisplay},
    {"ThePanelWithoutADisplay", {}, 1, "draw the panel headless instead: panel render", NoDisplay},
    {"RunOnADisplayThatDoesNotAnswer", {"run", "--layout", "{dir}/small.toml"}, 1, "cannot open a window",
     {"DISPLAY=:31999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
};

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, EndsWithItsStatusAndOneLineNamingTheProblem) {
  const Case& c = GetParam();
  std::vector<std::string> args, env;
  for (const std::string& a : c.args) args.push_back(expand(a));
  for (const std::string& e : c.env) env.push_back(expand(e));
  const test::CommandResult r = test::run_panel(args, env);
  EXPECT_EQ(r.status, c.status) << r.err;
  const std::string says = expand(c.says);
  if (c.status == 0) {
    EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
    return;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  if (c.or_says.empty() || r.err.find(says) != std::string::npos) {
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err << r.out;
  } else {
    EXPECT_NE(r.err.find(expand(c.or_says)), std::string::npos) << r.err << r.out;
  }
  if (!c.out.empty()) {
    EXPECT_NE(r.out.find(expand(c.out)), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, BadInput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The trial's limits, tried with small ones so that the cases stay quick.
struct TrialCase {
  const char* name;
  const char* module;  // in the test modules' folder
  TrialLimits limits;
  const char* says;
};
void PrintTo(const TrialCase& c, std::ostream* os) { *os << c.name; }

const TrialCase TrialCases[] = {
    {"SleepingForEverMeetsTheTimeLimit", "slow/misbehaving_sleep", {.wall_s = 0.5}, "does not finish loading and running within 0.5 s"},
    {"SpinningMeetsTheProcessorLimit", "slow/misbehaving_spin", {.cpu_s = 1}, "runs for more than 1 s of processor time"},
    {"GrowingMeetsTheMemoryLimit", "slow/misbehaving_grow", {.memory_bytes = size_t(64) << 20},
     "uses more than 64 MiB of memory when loaded or run"},
    {"ExitingAtLoadIsNoPass", "misbehaving_exit", {}, "stops the host when loaded or run (exit status 0 before its trial finished)"},
};

class Trial : public ::testing::TestWithParam<TrialCase> {};

TEST_P(Trial, RefusesTheModuleNamingTheLimit) {
  const TrialCase& c = GetParam();
  const std::vector<std::string> problems = tried_problems(test::test_module(c.module), c.limits);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems.front().rfind(c.says, 0), 0u) << problems.front();
}

TEST(Trial, AGoodModulePassesWithinTheLimits) {
  EXPECT_EQ(tried_problems(test::test_module("test_elements")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Misbehaving, Trial, ::testing::ValuesIn(TrialCases),
                         [](const ::testing::TestParamInfo<TrialCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel
