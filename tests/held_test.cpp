// A gauge's worker is held: in a session and process group of its own, to
// limits of memory and files, to a system call filter and (where the kernel
// has Landlock) to the files loading needs; its output becomes bounded,
// printable warnings of its gauge; when the gauge goes, everything the
// worker started goes with it.
#include <gtest/gtest.h>

#include <linux/landlock.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "frame/tokens.h"
#include "host/compose/panel_view.h"
#include "host/contain/worker_process.h"
#include "host/probe/probe.h"
#include "contained_panel.h"
#include "support.h"

namespace panel {
namespace {

bool kernel_has_landlock() {
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) > 0;
}

// A process's state letter, parent and process group, from /proc; false when it is gone.
struct ProcessFacts {
  char state = '?';
  pid_t parent = 0, group = 0;
};
// A file of /proc read whole; empty when its process went while it was read
// (the read then fails with ESRCH, which a stream would throw on).
std::string proc_file(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      text.clear();
      break;
    }
    text.append(buffer, size_t(n));
  }
  close(fd);
  return text;
}

bool facts_of(pid_t pid, ProcessFacts& f) {
  const std::string text = proc_file(pid, "stat");
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 1));
  return bool(rest >> f.state >> f.parent >> f.group);
}

// Every process still alive (zombies aside) that is a child of this one or
// stands in one of `groups`.
std::vector<pid_t> left_running(const std::set<pid_t>& groups) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    ProcessFacts f;
    if (!facts_of(pid_t(std::stol(name)), f) || f.state == 'Z') continue;
    if (f.parent == getpid() || groups.count(f.group)) found.push_back(pid_t(std::stol(name)));
  }
  return found;
}

std::string status_line(pid_t pid, const std::string& field) {
  std::istringstream in(proc_file(pid, "status"));
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return line.substr(field.size() + 1);
  return "";
}

// ---- A misbehaving module beside three shipped gauges, headless.

struct Held {
  const char* name;                // held_NAME.so, see tests/modules/held.cpp
  const char* failure;             // how its gauge stops; empty: it goes on
  std::vector<std::string> lines;  // what its output says, each once
};

const Held HeldCases[] = {
    {"grow", "update ran out of memory (limit 256 MiB)", {}},
    {"slow", "", {}},
    {"signals", "", {"kill(0, SIGSTOP): Operation not permitted", "kill(parent, SIGKILL): Operation not permitted"}},
    {"fork", "", {"fork: Operation not permitted", "thread: ran"}},
    {"output", "", {"on stdout at update 4", "on stderr \\x1B[2J\\x1B[31mred\\r\\x07 at update 4", "flood line 0"}},
    {"socket", "", {"socket(AF_INET): Operation not permitted", "socket(AF_UNIX): Operation not permitted"}},
    {"exec", "", {"execve: Operation not permitted"}},
    // Without Landlock the file is read: a limit this kernel cannot set.
    {"read_outside", "", {kernel_has_landlock() ? "open /etc/passwd: Permission denied" : "open /etc/passwd: done"}},
};

void PrintTo(const Held& h, std::ostream* os) { *os << h.name; }

class HeldWorker : public testing::TestWithParam<Held> {};

TEST_P(HeldWorker, ContainsOnlyItsOwnGaugeSaysWhyAndLeavesNothingRunning) {
  const Held& held = GetParam();
  const std::string module = test::test_module(std::string("held_") + held.name);
  const std::string name = std::string("held_") + held.name;
  std::vector<std::string> warnings;
  std::set<pid_t> groups;
  {
    Host host(make_simulated_aircraft()), reference_host(make_simulated_aircraft());
    host.on_warning = [&](const std::string& w) { warnings.push_back(w); };
    PanelView view(host, test::panel_beside_shipped(module), test::module_dir(), 1.0, true);
    PanelView reference(reference_host, test::panel_beside_shipped(""), test::module_dir(), 1.0, true);
    ASSERT_EQ(view.gauges().size(), 4u);
    for (const auto& p : view.gauges()) {
      const pid_t worker = p->contained->worker_pid();
      ASSERT_GT(worker, 0);
      groups.insert(worker);
      // Its own session and group, filtered, its privileges never to grow.
      EXPECT_EQ(getsid(worker), worker);
      EXPECT_EQ(getpgid(worker), worker);
      EXPECT_EQ(status_line(worker, "Seccomp"), "\t2");
      EXPECT_EQ(status_line(worker, "NoNewPrivs"), "\t1");
      EXPECT_EQ(status_line(worker, "CapEff"), "\t0000000000000000");
      EXPECT_EQ(status_line(worker, "CapPrm"), "\t0000000000000000");
    }
    const auto& bad = *view.gauges()[0];
    for (int step = 0; step < 8; ++step) {
      for (Host* h : {&host, &reference_host}) h->advance(1.0 / 18);
      if (step == 5)
        for (PanelView* v : {&view, &reference}) {
          v->press(80, 20);
          v->release();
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
    EXPECT_EQ(host.state().variables.number(frame::token::PitotHeatSwitch), 1.0) << "the switch beside it was flipped";
    if (*held.failure) {
      ASSERT_TRUE(bad.gauge->failed());
      EXPECT_EQ(bad.gauge->failure(), held.failure);
      EXPECT_EQ(bad.contained->worker_pid(), -1) << "its worker is gone";
    } else {
      EXPECT_FALSE(bad.gauge->failed()) << bad.gauge->failure();
      EXPECT_EQ(bad.gauge->display()[1].state, 1) << "it still runs: its lamp follows the switch";
    }
    // Running: the workers of both panels, less the one stopped.
    EXPECT_EQ(left_running({}).size(), 7u - (*held.failure ? 1 : 0)) << "only the workers run";
  }
  // Said once each, in printable lines of its own gauge, and nothing else of it.
  size_t of_it = 0;
  for (const std::string& w : warnings) {
    EXPECT_EQ(w.find(name + ": "), 0u) << w;
    EXPECT_FALSE(std::any_of(w.begin(), w.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; })) << w;
    EXPECT_LE(w.size(), name.size() + 20 + OutputLineChars) << w;
    ++of_it;
  }
  EXPECT_LE(of_it, OutputLinesKept + 20);
  for (const std::string& line : held.lines) {
    const std::string expected = name + ": output: held: " + line;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), expected), 1) << expected;
  }
  if (*held.failure) {
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), name + ": " + held.failure + "; the gauge is stopped"), 1);
  }
  if (held.lines.empty() && !*held.failure) {
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
  EXPECT_EQ(left_running(groups), std::vector<pid_t>{}) << "a worker or what it started outlived the panel";
}

INSTANTIATE_TEST_SUITE_P(Attempts, HeldWorker, testing::ValuesIn(HeldCases),
                         [](const testing::TestParamInfo<Held>& info) { return std::string(info.param.name); });

// With a frame deadline (the window's way) an update leaves a slow gauge
// running, drawn as it last was, kicks it no more while it is busy, and
// collects it once it is done, while the gauges beside it go on showing what
// they are given; without one (headless), an update waits. (A busy machine
// may make a quick gauge miss a frame's deadline too; that is not taken for
// being held up by the slow one.)
TEST(FrameDeadline, LeavesASlowGaugeRunningAndCollectsItWhenItIsDone) {
  Host host(make_simulated_aircraft());
  host.on_warning = [](const std::string& w) { ADD_FAILURE() << w; };
  PanelView view(host, test::panel_beside_shipped(test::test_module("held_slow")), test::module_dir(), 1.0, true);
  ASSERT_EQ(view.gauges().size(), 4u);
  ContainedGauge& slow = *view.gauges()[0]->contained;
  const GaugeRunner& beside = *view.gauges()[1]->gauge;  // the pitot heat switch, its lamp following the switch
  view.update();  // its first update is quick; every later one takes 200 ms
  view.set_frame_deadline(true);
  const uint64_t shown = slow.display_version();
  view.update();
  EXPECT_TRUE(slow.busy()) << "the update did not wait for it";
  EXPECT_EQ(slow.display_version(), shown) << "drawn as it last was";
  // Updated again and again while it is busy, the switch both lamps follow
  // now on, it is collected when done. Its display changes once an update
  // kicked after the switch went on is collected (the one it is busy with
  // gives the same display, which keeps its version); meanwhile the lamp
  // beside it follows the switch. Waited for by time, however busy the
  // machine.
  const uint64_t beside_shown = beside.display_version();
  int updates_while_busy = 0;
  bool beside_changed_while_busy = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (slow.display_version() == shown && std::chrono::steady_clock::now() < give_up) {
    host.advance(1.0 / 18);
    host.state().variables.set(frame::token::PitotHeatSwitch, 1);
    view.update();
    if (slow.busy()) {
      ++updates_while_busy;
      if (beside.display_version() != beside_shown) beside_changed_while_busy = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_NE(slow.display_version(), shown) << "never collected";
  EXPECT_GE(updates_while_busy, 1) << "an update waited for it";
  EXPECT_TRUE(beside_changed_while_busy) << "the gauge beside it waited for it";
  EXPECT_FALSE(slow.failed()) << slow.failure();
  // Headless again: an update waits for every gauge.
  view.set_frame_deadline(false);
  view.update();
  for (const auto& p : view.gauges()) EXPECT_FALSE(p->contained->busy()) << p->placement.module;
  EXPECT_FALSE(slow.failed());
}

// A flood of output is cut to a bounded number of lines, each told at most
// once a call, the rest counted.
TEST(HeldOutput, AFloodOfLinesIsToldInBoundedLinesAndCounted) {
  std::vector<std::string> warnings;
  ProbeOptions o{.module = test::test_module("held_output"), .actions = {"update:12"}, .contained = true};
  ProbeSession session(o);
  session.host().on_warning = [&](const std::string& w) { warnings.push_back(w); };
  session.run_all();
  EXPECT_FALSE(session.gauge().failed());
  const auto floods = std::count_if(warnings.begin(), warnings.end(),
                                    [](const std::string& w) { return w.find("flood line") != std::string::npos; });
  EXPECT_GT(floods, 0);
  EXPECT_LT(floods, 2000) << "not every line of the flood";
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("more lines not shown") != std::string::npos; }));
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "held_output: output: held: on stdout at update 12"), 1)
      << "the gauge's later lines still come";
}

// `panel render` of a gauge that writes on stdout: its stdout holds only
// the command's own line, and the gauge's words come on stderr, printable.
TEST(HeldOutput, RenderStdoutHoldsOnlyTheCommandsOwnLine) {
  const std::string out = test::temp_dir() + "/held.png";
  auto r = test::run_panel({"render", test::test_module("held_output"), "--do", "update:12", "--out", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "held_output drawn into " + out + "\n");
  EXPECT_NE(r.err.find("held_output: output: held: on stdout at update 12\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

// `panel probe` of the same gauge: its stdout is the report alone, one JSON
// object, whatever the gauge writes on its own stdout and stderr.
TEST(HeldOutput, ProbeStdoutIsTheReportAlone) {
  auto r = test::run_panel({"probe", test::test_module("held_output"), "--do", "update:12"});
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << r.out;
  EXPECT_EQ(report["module"], "held_output");
  EXPECT_EQ(r.out.find("held:"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("held_output: output: held: on stdout at update 12\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

// ---- The worker process on its own.

// Reads the worker's output until a line starting with `prefix` has come (2 s at most).
std::string line_starting(contain::WorkerProcess& w, std::vector<std::string>& seen, const std::string& prefix) {
  for (int i = 0; i < 200; ++i) {
    for (const std::string& line : seen)
      if (line.starts_with(prefix)) return line;
    for (std::string& line : w.drain()) seen.push_back(std::move(line));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

TEST(WorkerProcess, RunsInASessionOfItsOwnAndTakesWhatItStartedWithItWhenStopped) {
  contain::WorkerProcess w;
  ASSERT_EQ(w.spawn("/bin/sh", {"-c", "sleep 60 & echo child $!; echo said on stderr >&2; wait"}), "");
  const pid_t worker = w.pid();
  EXPECT_EQ(getsid(worker), worker);
  EXPECT_EQ(getpgid(worker), worker);
  std::vector<std::string> seen;
  const std::string line = line_starting(w, seen, "child ");
  ASSERT_FALSE(line.empty());
  const pid_t child = pid_t(std::stol(line.substr(6)));
  EXPECT_EQ(line_starting(w, seen, "said"), "said on stderr");
  ProcessFacts f;
  ASSERT_TRUE(facts_of(child, f));
  EXPECT_EQ(f.group, worker);
  int status = 0;
  EXPECT_FALSE(w.ended(status));
  w.stop();
  EXPECT_FALSE(w.running());
  errno = 0;
  EXPECT_EQ(waitpid(worker, &status, WNOHANG), -1) << "reaped";
  EXPECT_EQ(errno, ECHILD);
  // Its child is killed with it (a zombie at most, until whoever adopted it reaps it).
  for (int i = 0; i < 200 && facts_of(child, f) && f.state != 'Z'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(!facts_of(child, f) || f.state == 'Z') << "the worker's child still runs";
}

TEST(WorkerProcess, TellsHowItEndedWithoutReapingIt) {
  contain::WorkerProcess w;
  ASSERT_EQ(w.spawn("/bin/sh", {"-c", "exit 7"}), "");
  int status = 0;
  for (int i = 0; i < 200 && !w.ended(status); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(contain::ending_cause(status), "stopped its worker (exit status 7)");
  ProcessFacts f;
  EXPECT_TRUE(facts_of(w.pid(), f) && f.state == 'Z') << "still to be reaped";
  w.stop();
}

TEST(WorkerProcess, AProgramThatCannotBeStartedIsToldWhy) {
  contain::WorkerProcess w;
  EXPECT_EQ(w.spawn(test::temp_dir() + "/no-such-program", {}), "No such file or directory");
  EXPECT_FALSE(w.running());
}

}  // namespace
}  // namespace panel
