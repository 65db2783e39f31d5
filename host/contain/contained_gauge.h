// Containment: every gauge of a running panel executes its module's code in
// a worker process of its own, so a routine that crashes or never returns
// stops only its own gauge.
//
// The design:
// - One worker per gauge: the `panel-gauge-worker` program, started with
//   posix_spawn (fork+exec, so nothing of the host's threads or state is
//   inherited; host/contain/worker_process.h, host/contain/module_worker.h),
//   is handed the module's private copy (a sealed memory file the host read
//   once, with its content hash; host/load/module_copy.h) and never the file
//   itself. Before any of the module's code runs in it, it tries the module
//   in a child of its own (host/evaluate/trial.h); then it confines itself,
//   opens the copy, walks the declarations and sends their description
//   (host/contain/description.h); then it installs the gauge and runs every
//   routine of it: lifecycle, element callbacks, mouse functions and the
//   service calls they make. Service calls are answered inside the worker
//   from the host's state as the command brought it: look-ups read that
//   snapshot, key events are collected and handed back.
// - The host never opens a module (host/contain/described_module.h): it
//   reads the bitmaps from the copy's notes, and takes the gauge's name,
//   version, width, elements, bound tokens and declared mouse areas from the
//   worker's description, checked as a module file is checked before
//   anything uses it. The worker that described a module goes on to run its
//   gauge, so the copy that was tried is the one that runs, and a gauge
//   costs one worker. Bytes already tried (by hash) are not tried again.
// - One shared-memory block per worker (a memfd mapped by both): the
//   command and its input (every variable, the failures, the selection,
//   the host time, a click's point), then the outputs in their serialised
//   form (display state, key events, look-ups, mouse areas, mouse functions
//   called, warnings). Variables in, display state out; nothing else is
//   shared.
// - Wake-ups through futex words in the block: the host bumps `request`
//   and wakes the worker; the worker sets `response` and wakes the host.
//   A panel update kicks every worker first and collects them afterwards,
//   so the gauges run side by side.
// - Each routine has RoutineLimit_ms to return. On a time-out the worker is
//   killed (SIGKILL); a worker that dies (a signal, or an exit) is reaped.
//   Either way the gauge is failed for good: its last display stays, its
//   place is marked, `failure()` says which routine and why, and one line
//   goes to the host's warnings (stderr unless a listener takes them):
//   "MODULE: ROUTINE crashed (SIGNAL)" or "MODULE: ROUTINE did not return
//   within 250 ms". Every other gauge carries on.
// - A response is copied out of the shared block once (its size read once,
//   bounded by the block) and checked against the element descriptions
//   taken at load before anything of it is used (contain::check_outputs).
//   One that fails stops the gauge as a crash does: "MODULE: update handed
//   back a bad display (element 3: needle angle is NaN)".
// - Key events are performed by the host, in order, once the routine that
//   sent them has returned (a mouse function's at once after the press,
//   an update's after the whole panel's update): at most
//   KeyEventsPerformedPerCall of one call, the rest dropped and counted
//   (Host::key_events_dropped), which the gauge's module is told once.
// - A worker dies with the host (PR_SET_PDEATHSIG) and is reaped when its
//   gauge goes, so none is left behind; it runs in a session and process
//   group of its own, held to limits and a system call filter
//   (host/contain/confinement.h), and its whole group is killed with it
//   (host/contain/worker_process.h). What it writes on stdout and stderr
//   becomes the gauge's warnings, bounded and made printable.
// - In the window a frame waits FrameDeadline_ms for each gauge: a slower
//   one is drawn as it last was and the panel keeps its pace.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/contain/protocol.h"
#include "host/contain/module_worker.h"
#include "host/contain/worker_process.h"
#include "host/evaluate/bounded_log.h"
#include "host/evaluate/gauge_runner.h"
#include "host/evaluate/host.h"
#include "host/input/held_press.h"

namespace panel {

// How long one routine of a contained gauge may run.
inline constexpr int RoutineLimit_ms = 250;
// How long a worker may take to open its module before the gauge is failed.
inline constexpr int WorkerStartLimit_ms = 10000;
// How long a panel that keeps its own pace (the window) waits for a gauge's
// frame: a gauge not done by then is drawn as it last was, collected when
// its response comes, and not given another frame while it is busy.
inline constexpr int FrameDeadline_ms = 20;
// What a gauge's stdout and stderr may put among the host's warnings: lines
// of at most OutputLineChars (cut there), OutputLinesPerCall a routine, and
// OutputLinesKept in all; the rest is counted and told once.
inline constexpr size_t OutputLineChars = 240;
inline constexpr size_t OutputLinesPerCall = 8;
inline constexpr size_t OutputLinesKept = 200;

// The worker program: $PANEL_GAUGE_WORKER, else beside the running program,
// else where the build put it.
std::string gauge_worker_path();

class ContainedGauge final : public GaugeRunner {
 public:
  // Starts a worker for the module (its private copy, which was tried
  // already), which opens the module itself. A worker that cannot start, or
  // that describes the module otherwise than the record says, leaves the
  // gauge failed.
  ContainedGauge(Host& host, const ModuleRecord& module);
  // Takes over the worker that described the module (and so tried it).
  ContainedGauge(Host& host, const ModuleRecord& module, std::unique_ptr<contain::ModuleWorker> worker);
  ~ContainedGauge() override;
  ContainedGauge(const ContainedGauge&) = delete;
  ContainedGauge& operator=(const ContainedGauge&) = delete;

  void install(frame::HostParameter parameter = 0) override;
  void update() override;
  void generate(frame::HostParameter parameter = 0) override;
  void draw() override;
  void kill() override;
  bool installed() const override { return installed_; }

  // One frame in two halves, so that a panel runs all its gauges at once:
  // kick the worker (update, then draw), then collect what it handed back.
  // A gauge still busy with an earlier frame is waited for until `busy_until`
  // and, if still busy then, not kicked; finish_frame waits for the frame
  // until `until` (a late one's response only looked for), and a gauge
  // not done by then keeps its last display. Either way a routine is
  // stopped at RoutineLimit_ms. The defaults wait for every frame.
  using Clock = std::chrono::steady_clock;
  void start_frame(Clock::time_point busy_until = Clock::time_point::max());
  void finish_frame(Clock::time_point until = Clock::time_point::max());
  // Whether a frame or routine is still running in the worker.
  bool busy() const { return pending_; }

  const ModuleRecord& module() const override { return module_; }
  Host& host() const override { return host_; }
  const std::vector<ElementDisplay>& display() const override { return display_; }
  uint64_t display_version() const override { return display_version_; }
  const std::vector<uint32_t>& lookups() const override { return lookups_; }
  const std::vector<MouseFunctionCall>& mouse_function_calls() const override { return mouse_calls_; }

  const MouseRouter& mouse() const override { return mouse_; }
  bool takes_clicks() const override { return !failed_ && mouse_registered_ && !mouse_.empty(); }
  void press(double x, double y, double now_s) override;
  using GaugeRunner::press;
  void hold(double now_s) override;
  void release() override;
  uint32_t help_id_at(double x, double y) const override;
  frame::Cursor cursor_at(double x, double y) const override;

  bool failed() const override { return failed_; }
  const std::string& failure() const override { return failure_; }
  // Once failed: the routine that was running ("update"; "start" when the
  // worker never ran one) and the cause in short ("SIGSEGV", "exit status 0",
  // "no return within 250 ms").
  const std::string& stopped_routine() const { return stopped_routine_; }
  const std::string& stopped_cause() const { return stopped_cause_; }
  pid_t worker_pid() const { return worker_.pid(); }
  // Stops the gauge from outside its routines (drawing its display failed),
  // as a crash does: its worker goes and `cause` is told in one line.
  void stop(const std::string& cause);

  // What the gauge's worker said: each different warning is passed on once
  // among the last WarningsKeptPerGauge; at most WarningsToldPerGauge are
  // passed on in all, the rest are counted (told once).
  static constexpr size_t WarningsKeptPerGauge = 64;
  static constexpr size_t WarningsToldPerGauge = 256;
  uint64_t warnings_dropped() const { return warnings_dropped_; }
  uint64_t key_events_dropped() const { return key_events_dropped_; }

 private:
  void call(contain::Command command, const contain::CommandInput& input = {});
  void start(contain::Command command, const contain::CommandInput& input);
  // Collects the pending routine, waiting for it until `until` at most;
  // false when it is still running then.
  bool finish(Clock::time_point until = Clock::time_point::max());
  void fail(const std::string& cause);
  void pass_on_warnings(const std::vector<std::string>& warnings, const char* routine);
  void fail(const std::string& routine, const std::string& short_cause, const std::string& cause);
  void adopt(contain::ModuleWorker& worker);
  void stop_worker();
  // Passes on what the worker wrote on stdout and stderr, as warnings.
  void pass_on_output(bool final);

  Host& host_;
  const ModuleRecord& module_;
  contain::WorkerProcess worker_;
  size_t output_lines_told_ = 0;
  bool kicked_ = false;  // the pending routine is this frame's
  contain::Channel* channel_ = nullptr;
  uint32_t sequence_ = 0;
  bool pending_ = false;
  contain::Command pending_command_ = contain::Command::Update;
  std::chrono::steady_clock::time_point deadline_{};
  std::string input_;

  bool installed_ = false;
  bool failed_ = false;
  std::string failure_;
  std::string stopped_routine_, stopped_cause_;
  std::vector<ElementDisplay> display_;
  uint64_t display_version_ = 0;
  uint64_t worker_display_version_ = UINT64_MAX;
  std::vector<uint32_t> lookups_;
  std::vector<MouseFunctionCall> mouse_calls_;
  GaugeOutputs outputs_;
  MouseRouter mouse_;
  bool mouse_registered_ = false;
  // The area held. Its worker makes the repeats; the worker is asked only
  // when one is due by the same schedule.
  HeldPress held_;
  // A response as copied out of the shared block, read and checked from here.
  std::string response_;
  RecentMessages warnings_{WarningsKeptPerGauge};
  size_t warnings_told_ = 0;
  uint64_t warnings_dropped_ = 0;
  uint64_t key_events_dropped_ = 0;
};

}  // namespace panel
