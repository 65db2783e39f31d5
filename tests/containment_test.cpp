// Containment: every gauge gives the same report whether its module runs in
// this process or in a worker of its own, and a gauge whose routine crashes
// or never returns is stopped alone, saying which routine and why.
#include <gtest/gtest.h>

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "host/compose/panel_design.h"
#include "host/contain/described_module.h"
#include "host/probe/probe.h"
#include "hostile_values.h"
#include "contained_panel.h"
#include "support.h"

namespace panel {
namespace {

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A session that works the whole gauge: its tokens at several values, every
// failure key its elements name, the selection, and a press on every area.
std::vector<std::string> working_actions(const std::string& file) {
  ProbeOptions o{.module = file};
  ProbeSession first(o);
  first.run_all();
  std::vector<std::string> actions{"update:2"};
  int n = 0;
  for (uint32_t token : test::tokens_read(first)) {
    const bool raw = first.host().state().variables.type_of(token) == VarType::Integer;
    actions.push_back("set:" + std::to_string(token) + "=" + std::to_string(++n * 37 % 250) + (raw ? "" : ".25"));
  }
  actions.push_back("update:3");
  std::set<uint32_t> keys;
  for (const ElementInfo& info : first.module().elements())
    if (info.element->failure_list)
      for (const frame::FailureRecord* r = info.element->failure_list; r->key != 0; ++r) keys.insert(r->key);
  for (uint32_t key : keys) actions.push_back("fail:" + std::to_string(key));
  actions.push_back("update");
  for (uint32_t key : keys) actions.push_back("repair:" + std::to_string(key));
  actions.push_back("select:1");
  actions.push_back("update:2");
  for (const ResolvedArea& a : first.gauge().mouse().areas()) {
    if (!a.child) continue;
    const std::string at = std::to_string(a.x + a.width / 2) + "," + std::to_string(a.y + a.height / 2);
    actions.push_back("click:" + at);
    actions.push_back("update");
    if (a.repeats()) actions.push_back("hold:" + at + ",1");
  }
  actions.push_back("dt:0.5");
  actions.push_back("update:4");
  return actions;
}

class EveryModule : public testing::TestWithParam<std::string> {};

TEST_P(EveryModule, GivesTheSameReportContainedAsInProcess) {
  const std::string file = GetParam();
  const std::vector<std::string> actions = working_actions(file);
  for (bool systems : {false, true}) {
    ProbeOptions here{.module = file, .systems = systems, .actions = actions};
    ProbeOptions contained = here;
    contained.contained = true;
    EXPECT_EQ(run_probe(contained).dump(1), run_probe(here).dump(1)) << (systems ? "with systems" : "without systems");
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, EveryModule, testing::ValuesIn(find_module_files(test::module_dir())),
                         [](const testing::TestParamInfo<std::string>& info) { return stem(info.param); });

// ---- Gauges that crash or hang in a running panel.

struct Fault {
  const char* name;   // as in the test module's file name
  const char* cause;  // what the host's line says of it
};
const Fault Faults[] = {
    {"null_write", "crashed (SIGSEGV"},
    {"abort", "crashed (SIGABRT"},
    {"stack_overflow", "crashed (SIGSEGV"},
    {"spin", "did not return within 250 ms"},
};

struct Routine {
  const char* name;     // as in the test module's file name
  const char* routine;  // as the host names it
};
const Routine Routines[] = {
    {"update", "update"},
    {"mouse", "mouse function"},
    {"install", "install"},
    {"kill", "kill"},
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
void PrintTo(const Routine& r, std::ostream* os) { *os << r.name; }

using Misbehaviour = std::tuple<Fault, Routine>;

std::string misbehaving_module(const Misbehaviour& m) {
  return test::test_module(std::string("misbehave_") + std::get<0>(m).name + "_" + std::get<1>(m).name);
}

uint32_t pixel_at(cairo_surface_t* s, int x, int y) { return test::pixels_in(s, {x, y, 1, 1})[0]; }

class Misbehaving : public testing::TestWithParam<Misbehaviour> {};

TEST_P(Misbehaving, StopsOnlyItsOwnGaugeInAHeadlessPanel) {
  const Fault& fault = std::get<0>(GetParam());
  const Routine& routine = std::get<1>(GetParam());
  Host host(make_simulated_aircraft()), reference_host(make_simulated_aircraft());
  std::vector<std::string> warnings;
  host.on_warning = [&](const std::string& w) { warnings.push_back(w); };
  PanelView view(host, test::panel_beside_shipped(misbehaving_module(GetParam())), test::module_dir(), 1.0, true);
  PanelView reference(reference_host, test::panel_beside_shipped(""), test::module_dir(), 1.0, true);
  ASSERT_EQ(view.gauges().size(), 4u);
  const auto& bad = *view.gauges()[0];
  for (int step = 0; step < 8; ++step) {
    for (Host* h : {&host, &reference_host}) h->advance(1.0 / 18);
    if (step == 5) {
      // A press on the misbehaving gauge, then the pitot heat switch flipped on both panels.
      view.press(20, 20);
      view.release();
      for (PanelView* v : {&view, &reference}) {
        v->press(80, 20);
        v->release();
      }
    }
    view.update();
    reference.update();
    view.draw();
    reference.draw();
    for (size_t i = 1; i < 4; ++i) {
      ASSERT_EQ(view.gauges()[i]->gauge->display(), reference.gauges()[i - 1]->gauge->display()) << "step " << step;
      ASSERT_EQ(test::pixels_in(view.frame(), view.device_rect(*view.gauges()[i])),
                test::pixels_in(reference.frame(), reference.device_rect(*reference.gauges()[i - 1])))
          << "step " << step << ", gauge " << view.gauges()[i]->placement.module;
    }
  }
  if (std::string(routine.name) == "kill") {
    EXPECT_FALSE(bad.gauge->failed()) << "a kill routine runs only when the gauge is killed";
    bad.gauge->kill();
  }
  ASSERT_TRUE(bad.gauge->failed());
  EXPECT_NE(bad.gauge->failure().find(std::string(routine.routine) + " " + fault.cause), std::string::npos)
      << bad.gauge->failure();
  ASSERT_EQ(warnings.size(), 1u) << "one line";
  EXPECT_EQ(warnings[0].find(stem(misbehaving_module(GetParam())) + ": " + routine.routine + " " + fault.cause), 0u)
      << warnings[0];
  EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
  // Its place says so, plainly and in its tooltip.
  view.draw();
  const uint32_t centre = pixel_at(view.frame(), 20, 20);
  EXPECT_GT((centre >> 16) & 0xFF, 0xB0u) << std::hex << centre;
  EXPECT_LT((centre >> 8) & 0xFF, 0x60u) << std::hex << centre;
  EXPECT_EQ(view.help_id_at(20, 20), FailedGaugeHelpId);
  EXPECT_NE(view.tooltip_at(20, 20).find(bad.gauge->failure()), std::string::npos) << view.tooltip_at(20, 20);
  EXPECT_FALSE(bad.gauge->takes_clicks());
  EXPECT_EQ(dynamic_cast<ContainedGauge&>(*bad.gauge).worker_pid(), -1) << "its worker is gone";
  // The flight and the other gauges go on.
  for (int step = 0; step < 3; ++step) {
    for (Host* h : {&host, &reference_host}) h->advance(1.0 / 18);
    view.update();
    reference.update();
  }
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(view.gauges()[i]->gauge->display(), reference.gauges()[i - 1]->gauge->display());
  EXPECT_EQ(host.state().variables.number(frame::token::PitotHeatSwitch), 1.0) << "the switch beside it was flipped";
}

// Run through the probe, a gauge that misbehaves in an update or a mouse
// function reports what it showed until then and why it stopped.
// (Install and kill misbehave only on an aircraft on the ground, which a probe without systems is not.)
class MisbehavingInAProbe : public testing::TestWithParam<Misbehaviour> {};

TEST_P(MisbehavingInAProbe, IsReportedWithWhatItShowedUntilThen) {
  const std::string where = std::get<1>(GetParam()).name;
  ProbeOptions o{.module = misbehaving_module(GetParam()), .actions = {}, .contained = true};
  ProbeSession session(o);
  session.host().on_warning = [](const std::string&) {};
  session.run("set:" + std::to_string(frame::token::PitotHeatSwitch) + "=1");
  session.run("update:2");
  EXPECT_FALSE(session.gauge().failed());
  session.run(where == "update" ? "update:3" : "click:20,20");
  const nlohmann::json report = session.json();
  ASSERT_TRUE(report.contains("failure")) << report.dump();
  EXPECT_NE(report["failure"].get<std::string>().find(std::get<1>(GetParam()).routine), std::string::npos);
  EXPECT_EQ(report["elements"][1]["state"], 1) << "the lamp as last shown";
  session.run("update");  // a stopped gauge takes no more routines, and nothing breaks
}

std::string misbehaviour_name(const testing::TestParamInfo<Misbehaviour>& info) {
  return std::string(std::get<0>(info.param).name) + "_in_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Faults, Misbehaving, testing::Combine(testing::ValuesIn(Faults), testing::ValuesIn(Routines)),
                         misbehaviour_name);
INSTANTIATE_TEST_SUITE_P(Faults, MisbehavingInAProbe,
                         testing::Combine(testing::ValuesIn(Faults), testing::Values(Routines[0], Routines[1])),
                         misbehaviour_name);

TEST(Render, AGaugeThatCrashesIsToldInOneLineAndDrawsNoPicture) {
  const std::string out = test::temp_dir() + "/x.png";
  auto r = test::run_panel({"render", test::test_module("misbehave_abort_update"), "--do", "update:6", "--out", out});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "misbehave_abort_update: update crashed (SIGABRT: Aborted); the gauge is stopped\n");
  EXPECT_FALSE(std::filesystem::exists(out));
  auto fine = test::run_panel({"render", test::test_module("misbehave_abort_update"), "--do", "update:2", "--out", out});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_TRUE(std::filesystem::exists(out));
}

// Every module placed in rows is tried once, not once to place it and again
// to load it: its install runs once in the trial and once for real.
TEST(Trial, APanelOfEveryModuleInRowsTriesEachModuleOnce) {
  const std::string dir = test::temp_dir(), count = dir + "/installs";
  std::filesystem::copy_file(test::test_module("misbehave_count_install"), dir + "/counting.so");
  setenv("MISBEHAVE_COUNT_FILE", count.c_str(), 1);
  {
    Host host(std::make_unique<NoSystems>());
    PanelView view(host, design_of_all_modules(dir), dir);
    ASSERT_EQ(view.gauges().size(), 1u);
  }
  unsetenv("MISBEHAVE_COUNT_FILE");
  std::ifstream in(count);
  std::string installs;
  std::getline(in, installs);
  // A trial's child is confined as a worker is: where the kernel has
  // Landlock it may write no file, so only the install in this process counts.
  const bool landlock = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) > 0;
  EXPECT_EQ(installs, landlock ? "i" : "ii") << "one trial, one install";
}

TEST(Trial, ReadsAChildThatSaysMoreThanAPipeHoldsAndTellsItsFirstLine) {
  const auto problems = tried_problems(test::test_module("misbehave_chatty_install"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("crashes when loaded or run (Aborted)"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("a module that says a great deal on its way down"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace panel
