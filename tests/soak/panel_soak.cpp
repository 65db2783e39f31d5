// The soak: the whole panel run for a long time, watched for memory that
// grows with flight time and for file descriptors, threads and processes left
// behind.
//
//   panel_soak session [--updates N] [--draws N] [--clicks N] [--seed S] [--max-growth-kib K]
//       The shipped layout on the demo flight (which loops), headless: N
//       updates of the whole panel at the window's rate, drawn N times
//       between them (every tenth draw the whole panel afresh, the others what
//       changed), with the soak's rounds (below) spread over the run.
//       Beside the shipped gauges stands one whose mouse function crashes:
//       a round clicks it (its worker dies, the gauge is stopped alone) and
//       installs it afresh from its file, a hundred times in a long run.
//
//   panel_soak window [--seconds S] [--clicks N] [--max-growth-kib K]
//       The panel command's window on the demo flight under a virtual X
//       server (Xvfb), worked by a script of clicks on every gauge's mouse
//       areas (and, in runs of a minute or more, of the window's keys),
//       sampled from outside every few seconds, then closed by the script.
//       The window watches its module folder (--watch): every few seconds
//       the script clicks the crashing gauge, and once its crash is seen on
//       the window's stderr the soak replaces its file and another gauge's,
//       so the window reloads both; the figures are sampled only while
//       every gauge runs and no reload is pending.
//
// Both print the process's figures as they go, and a verdict: resident memory
// after warm-up may grow by at most K KiB (default 4096) to the end, and the
// file descriptors, threads and child processes must be what they were after
// warm-up; after the panel is gone, no process of its may remain. Under
// AddressSanitizer the memory figure is printed but not judged, since the
// sanitizer's quarantine holds freed memory by design. Exit status 0 when the
// run passes, 1 when it does not, 2 on bad arguments, 77 when the window
// cannot be soaked for want of a virtual X server.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/compose/panel_session.h"
#include "host/probe/probe.h"
#include "host/sanitizer_suppressions.h"
#include "process_resources.h"
#include "tests/window/virtual_display.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryJudged = false;
#else
constexpr bool MemoryJudged = true;
#endif

namespace {

using namespace panel;
using test::ProcessResources;

constexpr int SkippedStatus = 77;  // what the test suite counts as skipped

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Where a click can land: the middle of a child area that takes a left
// press, in panel pixels.
struct ClickPoint {
  std::string module;
  double x, y;
};

// The gauge that crashes when clicked, and where it stands on the soak's
// panel (a free corner of the shipped layout).
constexpr const char* CrashingModule = "misbehave_null_write_mouse";
constexpr const char* CrashingPlace = "x = 1400\ny = 700\nwidth = 40\n";

// The lines the host tells of the crashing gauge's crashes and of reloads.
bool is_crash_line(const std::string& line) {
  return line.find(CrashingModule) != std::string::npos && line.find("crashed") != std::string::npos;
}
bool is_reload_line(const std::string& line) {
  return line.find("replaced; its gauge is installed afresh") != std::string::npos;
}

// The soak's panel: a folder of its own with copies of the built modules and
// the crashing one, and the shipped layout with the crashing gauge added.
struct SoakPanel {
  std::string modules, layout;
};

std::string built_module_dir() {
  const char* dir = std::getenv("PANEL_MODULE_DIR");
  return dir && *dir ? dir : PANEL_BUILT_MODULE_DIR;
}

SoakPanel make_soak_panel(const std::string& folder) {
  namespace fs = std::filesystem;
  SoakPanel panel{folder + "/modules", folder + "/layout.toml"};
  fs::create_directories(panel.modules);
  for (const fs::directory_entry& e : fs::directory_iterator(built_module_dir()))
    if (e.path().extension() == ".so") fs::copy_file(e.path(), panel.modules / e.path().filename());
  fs::copy_file(std::string(PANEL_BUILT_TEST_MODULE_DIR) + "/" + CrashingModule + ".so",
                panel.modules + "/" + CrashingModule + ".so");
  std::ifstream shipped(PANEL_SOURCE_DIR "/panels/default_layout.toml");
  std::ofstream(panel.layout) << shipped.rdbuf() << "\n# The soak's crashing gauge.\n[[gauge]]\nmodule = \""
                              << CrashingModule << "\"\n" << CrashingPlace;
  return panel;
}

// Replaces a module file of the soak's folder as a rebuild does: the new
// file is written beside it and moved into its place.
void replace_module(const SoakPanel& panel, const std::string& name, const std::string& from) {
  namespace fs = std::filesystem;
  const std::string target = panel.modules + "/" + name + ".so", written = panel.modules + "/." + name + ".new";
  fs::copy_file(from, written, fs::copy_options::overwrite_existing);
  fs::rename(written, target);
}

// Every other gauge's click points, or (`crashing`) the crashing gauge's.
std::vector<ClickPoint> click_points(const PanelView& view, bool crashing = false) {
  std::vector<ClickPoint> points;
  for (const auto& p : view.gauges()) {
    if (!p->gauge || !p->gauge->takes_clicks()) continue;
    if ((p->module->name() == CrashingModule) != crashing) continue;
    const frame::Size bg = p->module->background_size();
    if (bg.width <= 0 || bg.height <= 0) continue;
    for (const ResolvedArea& a : p->gauge->mouse().areas()) {
      if (!a.child || !(a.mouse_flags & frame::MouseFlags::LeftSingle)) continue;
      points.push_back({p->module->name(), p->x + (a.x + a.width / 2) * p->width / bg.width,
                        p->y + (a.y + a.height / 2) * p->height / bg.height});
    }
  }
  return points;
}

// The verdict on a run: what the process held after warm-up against what it
// held at the end (and most, over the rest of the run).
struct Verdict {
  ProcessResources warm, end, most;
  long max_growth_kib = 4096;
  std::vector<std::string> faults;

  void take(const ProcessResources& r) {
    most.rss_kib = std::max(most.rss_kib, r.rss_kib);
    most.heap_kib = std::max(most.heap_kib, r.heap_kib);
    most.fds = std::max(most.fds, r.fds);
    most.threads = std::max(most.threads, r.threads);
    most.children = std::max(most.children, r.children);
  }
  // Memory is judged by the heap in use where it is known (in this
  // process): resident memory also counts what the allocator keeps after a
  // rescale, which is not growth. Another process is judged by its resident
  // memory.
  void judge() {
    const long growth = end.rss_kib - warm.rss_kib;
    std::printf("resident memory: %ld KiB after warm-up, %ld KiB at the end (%+ld KiB), at most %ld KiB\n", warm.rss_kib,
                end.rss_kib, growth, most.rss_kib);
    const bool heap_known = warm.heap_kib >= 0 && end.heap_kib >= 0;
    const long heap_growth = end.heap_kib - warm.heap_kib;
    if (heap_known)
      std::printf("heap in use: %ld KiB after warm-up, %ld KiB at the end (%+ld KiB), at most %ld KiB\n", warm.heap_kib,
                  end.heap_kib, heap_growth, most.heap_kib);
    std::printf("after warm-up %s; at the end %s; at most %d fds, %d threads, %d children\n", test::describe(warm).c_str(),
                test::describe(end).c_str(), most.fds, most.threads, most.children);
    if (!MemoryJudged) std::printf("(built with AddressSanitizer: the memory figures are not judged)\n");
    else if ((heap_known ? heap_growth : growth) > max_growth_kib)
      faults.push_back(std::string(heap_known ? "the heap in use" : "resident memory") + " grew by " +
                       std::to_string(heap_known ? heap_growth : growth) + " KiB after warm-up (allowed " +
                       std::to_string(max_growth_kib) + ")");
    if (most.fds != warm.fds || end.fds != warm.fds)
      faults.push_back("file descriptors went from " + std::to_string(warm.fds) + " to " + std::to_string(end.fds) +
                       " (at most " + std::to_string(most.fds) + ")");
    if (most.threads != warm.threads || end.threads != warm.threads)
      faults.push_back("threads went from " + std::to_string(warm.threads) + " to " + std::to_string(end.threads) +
                       " (at most " + std::to_string(most.threads) + ")");
    if (most.children != warm.children || end.children != warm.children)
      faults.push_back("child processes went from " + std::to_string(warm.children) + " to " +
                       std::to_string(end.children) + " (at most " + std::to_string(most.children) + ")");
  }
  int finish(const char* what) {
    for (const std::string& f : faults) std::printf("FAULT: %s\n", f.c_str());
    std::printf("%s soak: %s\n", what, faults.empty() ? "passed" : "FAILED");
    return faults.empty() ? 0 : 1;
  }
};

// ---- the headless session ----

struct SessionSoak {
  PanelSession& session;
  std::mt19937_64 rng;
  std::vector<ClickPoint> points;
  std::vector<ClickPoint> crash_points;  // the crashing gauge's
  uint64_t crashes = 0, crashes_missed = 0, revived = 0;
};

// Clicks a point of the panel, let go one update later.
void click(SessionSoak& s, const ClickPoint& p) {
  PanelView& view = s.session.view();
  view.press(p.x * view.scale(), p.y * view.scale());
  s.session.step(DefaultUpdateInterval_s);
  view.release();
}

const PanelView::Placed* crashing_gauge(const PanelView& view) {
  for (const auto& p : view.gauges())
    if (p->module && p->module->name() == CrashingModule) return p.get();
  return nullptr;
}

// What the soak does now and then besides flying. Each round runs twice
// during warm-up (there and back, for those that toggle), so that what it
// costs once (a cache filled, memory the allocator keeps) is paid before the
// figures are taken, then `count` times spread evenly over the rest of the
// run, so that only what it leaves behind each time shows as growth.
struct SoakRound {
  const char* name;
  uint64_t count;  // after warm-up; a round that toggles runs an even number of times, to end as it began
  std::function<void(SessionSoak&)> act;
};

uint64_t even(uint64_t n) { return n + (n % 2); }

std::vector<SoakRound> session_rounds(uint64_t clicks, uint64_t updates) {
  return {
      // A click on a random gauge's area, let go one update later.
      {"click", clicks,
       [](SessionSoak& s) {
         if (s.points.empty()) return;
         click(s, s.points[std::uniform_int_distribution<size_t>(0, s.points.size() - 1)(s.rng)]);
       }},
      // Day and night: every bitmap prepared again in the other tint.
      {"lighting", even(std::max<uint64_t>(2, updates / 20000)),
       [](SessionSoak& s) {
         PanelView& view = s.session.view();
         view.set_lighting(view.lighting() == Lighting::Day ? Lighting::Night : Lighting::Day);
       }},
      // The window resized: every bitmap prepared again at a new scale.
      {"scale", even(std::max<uint64_t>(2, updates / 50000)),
       [](SessionSoak& s) {
         PanelView& view = s.session.view();
         view.set_scale(view.scale() == 1.0 ? 1.5 : 1.0);
       }},
      // The flight started again from the parked aircraft.
      {"restart", std::max<uint64_t>(1, updates / 100000), [](SessionSoak& s) { s.session.restart(); }},
      // A random gauge's module reloaded from its file, as --watch does when
      // the file is replaced: its worker ends and a new one installs it.
      {"reload", std::max<uint64_t>(1, updates / 10000),
       [](SessionSoak& s) {
         const auto& gauges = s.session.view().gauges();
         if (gauges.empty()) return;
         const std::string path = gauges[std::uniform_int_distribution<size_t>(0, gauges.size() - 1)(s.rng)]->path;
         s.session.view().reload(path);
       }},
      // The crashing gauge clicked: its worker dies and the gauge alone is
      // stopped; then it is installed afresh from its file, as a gauge maker
      // who mends it and rebuilds would have it.
      {"crash", std::max<uint64_t>(1, updates / 10000),
       [](SessionSoak& s) {
         if (s.crash_points.empty()) return;
         click(s, s.crash_points.front());
         const PanelView::Placed* gauge = crashing_gauge(s.session.view());
         if (gauge && gauge->gauge->failed()) ++s.crashes;
         else ++s.crashes_missed;
         if (gauge) s.session.view().reload(gauge->path);
         gauge = crashing_gauge(s.session.view());
         if (gauge && gauge->gauge && !gauge->gauge->failed()) ++s.revived;
       }},
  };
}

int soak_session(uint64_t updates, uint64_t draws, uint64_t clicks, uint64_t seed, long max_growth_kib) {
  const ProcessResources before = test::sample_self();
  Verdict verdict;
  verdict.max_growth_kib = max_growth_kib;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("panel_soak." + std::to_string(getpid()))).string();
  {
    const SoakPanel panel = make_soak_panel(folder);
    PanelSessionOptions o;
    o.module_dir = panel.modules;
    o.layout_path = panel.layout;
    o.scenario_path = PANEL_SOURCE_DIR "/panels/demo_flight.toml";
    PanelSession session(o);
    // The crashes and reloads are the point: their one line each is
    // counted, not printed.
    uint64_t crash_lines = 0, reload_lines = 0;
    session.host().on_warning = [&](const std::string& line) {
      if (is_crash_line(line)) ++crash_lines;
      else if (is_reload_line(line)) ++reload_lines;
      else std::fprintf(stderr, "%s\n", line.c_str());
    };
    SessionSoak soak{session, std::mt19937_64(seed), click_points(session.view()), click_points(session.view(), true)};
    if (soak.crash_points.empty()) verdict.faults.push_back(std::string("the crashing gauge ") + CrashingModule + " has no click point");
    const std::vector<SoakRound> rounds = session_rounds(clicks, updates);
    const double loop_s = session.scenario() ? session.scenario()->duration_s : 600;
    // Warm-up: two loops of the flight, so that every state the flight
    // reaches has been drawn, or a quarter of a shorter run.
    const uint64_t warmup = std::min<uint64_t>(updates / 4, uint64_t(2 * loop_s / DefaultUpdateInterval_s));
    const uint64_t sample_every = std::max<uint64_t>(1, updates / 10);
    std::printf("session soak: %" PRIu64 " updates (%.0f s of flight, the demo flight looping every %.0f s), %" PRIu64
                " draws, %zu gauges, %zu click points, warm-up %" PRIu64 " updates\n",
                updates, double(updates) * DefaultUpdateInterval_s, loop_s, draws, session.view().gauges().size(),
                soak.points.size(), warmup);
    std::printf("before the panel: %s\n", test::describe(before).c_str());
    // When each round's k-th time falls: twice in warm-up, then in the
    // middle of each of `count` equal spans of the rest.
    auto due = [&](const SoakRound& round, uint64_t k) {
      if (k < 2) return (k + 1) * warmup / 3;
      k -= 2;
      return warmup + (2 * k + 1) * (updates - warmup) / (2 * round.count);
    };
    std::vector<uint64_t> done(rounds.size(), 0);
    uint64_t drawn = 0;
    session.view().draw(true);
    for (uint64_t i = 0; i < updates; ++i) {
      for (size_t r = 0; r < rounds.size(); ++r)
        if (done[r] < rounds[r].count + 2 && i >= due(rounds[r], done[r])) {
          rounds[r].act(soak);
          ++done[r];
        }
      session.step(DefaultUpdateInterval_s);
      if ((i + 1) * draws / updates > drawn) {
        session.view().draw(drawn % 10 == 0);
        ++drawn;
      }
      if (i + 1 == warmup) {
        verdict.warm = verdict.most = test::sample_self();
        std::printf("warm (%" PRIu64 " updates, %.0f s): %s\n", i + 1, seconds_since(t0), test::describe(verdict.warm).c_str());
      } else if ((i + 1) % sample_every == 0 || i + 1 == updates) {
        const ProcessResources r = test::sample_self();
        if (i + 1 > warmup) verdict.take(r);
        std::printf("%" PRIu64 " updates, %" PRIu64 " draws, %.0f s: %s; %zu key events logged\n", i + 1, drawn,
                    seconds_since(t0), test::describe(r).c_str(), session.host().key_events().size());
      }
      std::fflush(stdout);
    }
    if (warmup == 0) verdict.warm = verdict.most = test::sample_self();
    verdict.end = test::sample_self();
    for (size_t r = 0; r < rounds.size(); ++r) std::printf("round %s: %" PRIu64 " times\n", rounds[r].name, done[r]);
    std::printf("contained crashes: %" PRIu64 " (%" PRIu64 " lines told), %" PRIu64 " not seen; installed afresh after them: %" PRIu64
                "; reloads in all: %" PRIu64 "\n",
                soak.crashes, crash_lines, soak.crashes_missed, soak.revived, reload_lines);
    if (soak.crashes_missed > 0 || soak.revived != soak.crashes || crash_lines != soak.crashes)
      verdict.faults.push_back("of " + std::to_string(soak.crashes + soak.crashes_missed) + " clicks on the crashing gauge, " +
                               std::to_string(soak.crashes) + " stopped it with " + std::to_string(crash_lines) +
                               " lines, and " + std::to_string(soak.revived) + " reloads brought it back");
    std::printf("%" PRIu64 " updates and %" PRIu64 " draws in %.1f s\n", updates, drawn, seconds_since(t0));
    verdict.judge();
  }
  std::filesystem::remove_all(folder);
  const ProcessResources after = test::sample_self();
  std::printf("after the panel is gone: %s\n", test::describe(after).c_str());
  if (after.fds != before.fds)
    verdict.faults.push_back("the panel left " + std::to_string(after.fds - before.fds) + " file descriptors open");
  if (after.threads != before.threads)
    verdict.faults.push_back("the panel left " + std::to_string(after.threads - before.threads) + " threads running");
  if (after.children != before.children)
    verdict.faults.push_back("the panel left " + std::to_string(after.children - before.children) + " processes");
  return verdict.finish("session");
}

// ---- the window ----

// Runs this long or longer work the window's keys too; their first round is
// over well within the warm-up.
constexpr double KeyedRun_s = 60;

// The window's script: clicks spread over the run on every click point in
// turn; in a keyed run, the window's keys (lighting, the inspector, the mouse
// areas' outlines, the time scale, a resize and back, an expose) once in
// quick succession at the start, so that what each costs once is paid during
// warm-up, then again every 20 s; and the quit at the end.
// The crashing gauge is clicked every this many seconds of the window's
// clock (a hundred times and more in ten minutes).
double crash_every_s(double seconds) { return std::max(2.0, seconds / 120); }

std::string window_script(const std::vector<ClickPoint>& points, const ClickPoint& crash_point, double seconds,
                          uint64_t clicks) {
  std::string s = "# The soak's script: clicks on every gauge's areas in turn, the window's keys now and then,\n"
                  "# the crashing gauge every few seconds.\n";
  char line[160];
  for (double t = crash_every_s(seconds) / 2; t < seconds - 1; t += crash_every_s(seconds)) {
    std::snprintf(line, sizeof line, "%.3f click %.1f %.1f   # %s\n", t, crash_point.x, crash_point.y,
                  crash_point.module.c_str());
    s += line;
  }
  for (uint64_t k = 0; k < clicks && !points.empty(); ++k) {
    const ClickPoint& p = points[k % points.size()];
    std::snprintf(line, sizeof line, "%.3f click %.1f %.1f   # %s\n", (double(k) + 0.5) * seconds / double(clicks), p.x, p.y,
                  p.module.c_str());
    s += line;
  }
  static const char* const keys[] = {"key N",   "key N", "key Tab",         "key Tab",          "key H", "key H",
                                     "key 2",   "key 1", "resize 1000 600", "resize 1280 800", "expose"};
  const size_t key_count = seconds >= KeyedRun_s ? std::size(keys) : 0;
  for (size_t k = 0; k < key_count; ++k) {
    std::snprintf(line, sizeof line, "%.2f %s\n", 1.25 + 2.0 * double(k), keys[k]);
    s += line;
  }
  for (size_t k = 0; key_count > 0 && 40.0 + 20.0 * double(k) < seconds; ++k) {
    std::snprintf(line, sizeof line, "%.2f %s\n", 40.25 + 20.0 * double(k), keys[k % key_count]);
    s += line;
  }
  std::snprintf(line, sizeof line, "%.3f quit\n", seconds);
  return s + line;
}

// What the window has told on its stderr so far of the crashing gauge's
// crashes and of the reloads.
struct WindowTold {
  uint64_t crashes = 0, reloads = 0;
};

WindowTold window_told(const std::string& err_path) {
  WindowTold told;
  std::ifstream err(err_path);
  for (std::string line; std::getline(err, line);) {
    if (is_crash_line(line)) ++told.crashes;
    if (is_reload_line(line)) ++told.reloads;
  }
  return told;
}

int soak_window(double seconds, uint64_t clicks, long max_growth_kib, const std::string& program) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("panel_soak." + std::to_string(getpid()))).string();
  const SoakPanel panel = make_soak_panel(folder);
  std::vector<ClickPoint> points, crash_points;
  std::vector<std::string> modules;  // the shipped gauges' modules, reloaded in turn
  {
    PanelSessionOptions o;
    o.module_dir = panel.modules;
    o.layout_path = panel.layout;
    PanelSession parked(o);
    points = click_points(parked.view());
    crash_points = click_points(parked.view(), true);
    for (const auto& p : parked.view().gauges())
      if (p->module && p->module->name() != CrashingModule) modules.push_back(p->module->name());
  }
  if (crash_points.empty() || modules.empty()) {
    std::printf("window soak: FAILED: the soak's panel has no crashing gauge to click or no gauges\n");
    std::filesystem::remove_all(folder);
    return 1;
  }
  const std::string script = folder + "/soak.script";
  std::ofstream(script) << window_script(points, crash_points.front(), seconds, clicks);

  // Processes the window leaves behind come to this one, so they can be found.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  test::VirtualDisplay display;
  std::string error;
  if (!display.start(1280, 800, error)) {
    std::printf("window soak: skipped: %s\n", error.c_str());
    return SkippedStatus;
  }
  const std::vector<pid_t> before_window = test::child_processes(getpid());

  std::printf("window soak: %s run --script %s for %.0f s of the window's clock, %" PRIu64
              " clicks on %zu points, under Xvfb %s\n",
              program.c_str(), script.c_str(), seconds, clicks, points.size(), display.name().c_str());
  const std::string out_path = folder + "/window.out", err_path = folder + "/window.err";
  // The window's first presented frame tells when it is up: its clock, and
  // so the warm-up, run from there (loading takes long on a busy machine).
  const std::string frames_path = folder + "/frames.log";
  std::fflush(stdout);  // or the child's stdout, as it is closed, prints it again
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(127);
    execl(program.c_str(), program.c_str(), "--modules", panel.modules.c_str(), "run", "--layout", panel.layout.c_str(),
          "--watch", "--script", script.c_str(), "--frame-log", frames_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Verdict verdict;
  verdict.max_growth_kib = max_growth_kib;
  const auto t0 = std::chrono::steady_clock::now();
  const double warmup_s = seconds >= KeyedRun_s ? std::max(30.0, std::min(60.0, seconds / 4)) : seconds / 4;
  const double sample_every_s = std::max(1.0, std::min(5.0, seconds / 10));
  const double print_every_s = std::max(sample_every_s, seconds / 10);
  const double limit_s = 3 * seconds + 120;  // the window's clock may run slower than real time on a busy machine
  bool warm = false, exited = false;
  int status = 0;
  double open_s = -1;  // when the window presented its first frame
  double next_sample_s = sample_every_s, next_print_s = print_every_s;
  ProcessResources last;
  // The crashing gauge's file is replaced after each crash the window tells,
  // and with it a shipped gauge's in turn; `replaced` counts the files moved
  // in, whose reloads the window tells in turn.
  uint64_t revived = 0, replaced = 0;
  WindowTold told;
  while (!exited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    const double t = seconds_since(t0);
    if (t > limit_s) {
      verdict.faults.push_back("the window did not close within " + std::to_string(int(limit_s)) + " s");
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (open_s < 0) {
      std::error_code ec;
      if (std::filesystem::file_size(frames_path, ec) > 0 && !ec) open_s = t;
      else continue;
    }
    told = window_told(err_path);
    if (told.crashes > revived && told.reloads == replaced) {
      try {
        replace_module(panel, CrashingModule, std::string(PANEL_BUILT_TEST_MODULE_DIR) + "/" + CrashingModule + ".so");
        const std::string& other = modules[revived % modules.size()];
        replace_module(panel, other, built_module_dir() + "/" + other + ".so");
      } catch (const std::filesystem::filesystem_error& e) {
        verdict.faults.push_back(std::string("a module file could not be replaced: ") + e.what());
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      ++revived;
      replaced += 2;
      continue;
    }
    if (t < next_sample_s) continue;
    // The figures are taken while every gauge runs: not between a crash and
    // the reload after it, nor while a reload is pending.
    if (told.crashes != revived || told.reloads != replaced) continue;
    next_sample_s += sample_every_s;
    const ProcessResources r = test::sample_process(pid);
    if (!r.valid()) continue;
    // The figures of the quit itself are not the running panel's.
    if (t - open_s > seconds - sample_every_s) continue;
    last = r;
    if (!warm && t - open_s >= warmup_s) {
      warm = true;
      verdict.warm = verdict.most = r;
      std::printf("warm (%.0f s): %s\n", t, test::describe(r).c_str());
    } else if (warm) {
      verdict.take(r);
    }
    if (t >= next_print_s) {
      next_print_s += print_every_s;
      std::printf("%.0f s: %s\n", t, test::describe(r).c_str());
    }
    std::fflush(stdout);
  }
  verdict.end = last;
  told = window_told(err_path);
  const uint64_t crash_clicks = uint64_t(std::ceil((seconds - 1 - crash_every_s(seconds) / 2) / crash_every_s(seconds)));
  std::printf("contained crashes: %" PRIu64 " told of %" PRIu64 " clicks on the crashing gauge; module files replaced: %" PRIu64
              ", reloads told: %" PRIu64 "\n",
              told.crashes, crash_clicks, replaced, told.reloads);
  // Every click finds the gauge running again, but the last may come after
  // the window's clock stops.
  if (told.crashes + 1 < crash_clicks)
    verdict.faults.push_back("only " + std::to_string(told.crashes) + " of " + std::to_string(crash_clicks) +
                             " clicks on the crashing gauge were told as contained crashes");
  if (told.reloads + 2 < replaced)
    verdict.faults.push_back("only " + std::to_string(told.reloads) + " of " + std::to_string(replaced) +
                             " replaced module files were told as reloaded");
  if (!warm) verdict.faults.push_back("the window closed before it was warm");
  else verdict.judge();
  if (exited && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    std::ifstream err(err_path);
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    verdict.faults.push_back("the window ended with " +
                             (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "status " + std::to_string(WEXITSTATUS(status))) +
                             ": " + text);
  }
  std::printf("the window closed after %.0f s\n", seconds_since(t0));
  // Whatever the window started and did not end is now a child of this one.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (pid_t p : test::child_processes(getpid())) {
    bool known = false;
    for (pid_t b : before_window) known = known || b == p;
    if (known) continue;
    verdict.faults.push_back("process " + std::to_string(p) + " was left behind by the window");
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
  display.stop();
  std::filesystem::remove_all(folder);
  return verdict.finish("window");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The panel run for a long time, watched for growing memory and anything left behind"};
  app.require_subcommand(1);
  uint64_t updates = 1000000, draws = 100000, clicks = 2000, seed = 13;
  long max_growth_kib = 4096;
  CLI::App* session = app.add_subcommand("session", "The shipped layout on the demo flight, headless");
  session->add_option("--updates", updates, "Updates of the whole panel (default 1000000)")->check(CLI::Range(uint64_t(1), uint64_t(1) << 40));
  session->add_option("--draws", draws, "Draws of the panel spread over them (default 100000)");
  session->add_option("--clicks", clicks, "Clicks on the gauges' areas spread over them (default 2000)");
  session->add_option("--seed", seed, "Seed of the clicks' choice (default 13)");
  session->add_option("--max-growth-kib", max_growth_kib, "Resident memory allowed to grow after warm-up (default 4096)");
  double seconds = 600;
  uint64_t window_clicks = 1200;
  std::string program = PANEL_BINARY;
  CLI::App* window = app.add_subcommand("window", "The panel command's window under Xvfb with a script of clicks");
  window->add_option("--seconds", seconds, "Seconds of the window's clock (default 600)")->check(CLI::Range(5.0, 86400.0));
  window->add_option("--clicks", window_clicks, "Clicks spread over them (default 1200)");
  window->add_option("--max-growth-kib", max_growth_kib, "Resident memory allowed to grow after warm-up (default 4096)");
  window->add_option("--panel", program, "The panel program to run (default: the one this build made)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "panel_soak: %s\n", e.what());
    return 2;
  }
  if (draws > updates) draws = updates;
  try {
    if (*session) return soak_session(updates, draws, clicks, seed, max_growth_kib);
    return soak_window(seconds, window_clicks, max_growth_kib, program);
  } catch (const std::exception& e) {  // the soak's panel could not be made or loaded
    std::printf("soak: FAILED: %s\n", e.what());
    return 1;
  }
}
