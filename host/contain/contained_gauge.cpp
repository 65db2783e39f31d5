/*
 * Runs one gauge's routines in its worker process and keeps the host's side of the gauge: display,
 * look-ups, mouse areas and the reason it stopped. A command goes out through start, which fills
 * the shared block and wakes the worker, and comes back through finish, which waits, copies the
 * response out, checks it and only then applies it. Single routines do both in one blocking call;
 * a frame splits them so that several workers can run at once. Failure is final: the first cause
 * is kept, and from then on no command is started.
 */
#include "contained_gauge.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/contain/confinement.h"
#include "host/contain/description.h"
#include "host/evaluate/bounded_log.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/resource_shortage.h"
#include "host/load/regular_file.h"


namespace panel {

using contain::Channel;
using contain::Command;

namespace {

constexpr const char* WorkerName = "panel-gauge-worker";

// Why a worker ended, as the gauge's line says it.
std::string ending_cause(int status) {
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a signal's
  // ending is left to the general wording.
  if (WIFEXITED(status) && WEXITSTATUS(status) == contain::OutOfMemoryStatus)
    return "ran out of memory (limit " + std::to_string(contain::WorkerMemoryLimit_MiB) + " MiB)";
  return contain::ending_cause(status);
}

}  // namespace

std::string gauge_worker_path() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("PANEL_GAUGE_WORKER"); env && *env) return env;
  std::error_code ec;
  // The error_code overloads keep an unreadable link or directory from throwing; the search then
  // goes on to the fallback below.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / WorkerName;
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
#ifdef PANEL_GAUGE_WORKER_BUILT
  return PANEL_GAUGE_WORKER_BUILT;
#else
  return WorkerName;
#endif
}

ContainedGauge::ContainedGauge(Host& host, const ModuleRecord& module) : host_(host), module_(module) {
  contain::ModuleWorker worker(module_.path(), module_.copy().get(), {.trial = false});
  worker.wait();
  adopt(worker);
}

ContainedGauge::ContainedGauge(Host& host, const ModuleRecord& module, std::unique_ptr<contain::ModuleWorker> worker)
    : host_(host), module_(module) {
  worker->wait();
  adopt(*worker);
}

// Takes over the worker's process and channel only when every check has passed. On an early return
// both stay with the ModuleWorker and channel_ stays null. The display is filled first, so even a
// gauge that fails here has its elements with their index, parent, kind and resource.
void ContainedGauge::adopt(contain::ModuleWorker& worker) {
  for (const ElementDescription& e : module_.descriptions()) {
    ElementDisplay d;
    d.index = e.index;
    d.parent = e.parent;
    d.kind = e.kind;
    d.resource = e.resource_id;
    display_.push_back(d);
  }
  if (!worker.failure().empty()) {
    fail("start", "", "could not be opened by its worker: " + worker.failure());
    return;
  }
  // The worker runs what the record describes, or nothing.
  contain::ModuleDescription described;
  if (!read_description(worker.description(), described)) {
    fail("start", "", "its worker's description of it cannot be read");
    return;
  }
  if (!described.problems.empty()) {
    fail("start", "", "could not be opened by its worker: " + described.problems.front());
    return;
  }
  // The sizes are compared first, which keeps the loop's index inside both lists; the loop ends at
  // the first difference.
  bool same = described.elements.size() == module_.descriptions().size() &&
              described.mouse_areas == module_.declared_mouse_areas();
  for (size_t i = 0; same && i < described.elements.size(); ++i) same = described.elements[i].element == module_.descriptions()[i];
  if (!same) {
    fail("start", "", "its worker describes it otherwise than its trial did");
    return;
  }
  // From here on this object must stop the process and unmap the block.
  worker_ = std::move(worker.process());
  channel_ = worker.take_channel();
}

ContainedGauge::~ContainedGauge() {
  stop_worker();
  // Unmapped only after the worker has been stopped; null when no worker was taken over.
  if (channel_) munmap(channel_, sizeof(Channel));
}

void ContainedGauge::stop_worker() {
  // The gauge goes with its worker and all the worker started; no routine of it runs any more.
  worker_.stop();
}

// Two bounds apply: lines per call and lines over the gauge's life. With none told yet, 12 lines
// give 8 warnings and "4 more lines not shown". With 195 told, 10 lines give 5 warnings, the fifth
// followed by the single "more is not shown", and the other 5 pass silently, as does all later
// output.
void ContainedGauge::pass_on_output(bool final) {
  const std::vector<std::string> lines = worker_.drain(final);
  size_t told = 0, untold = 0;
  for (const std::string& line : lines) {
    if (told == OutputLinesPerCall || output_lines_told_ >= OutputLinesKept) {
      ++untold;
      continue;
    }
    std::string text = one_line(line);
    // Cut after one_line, so the limit applies to the text as it is shown; the dots come on top of
    // it.
    if (text.size() > OutputLineChars) text = text.substr(0, OutputLineChars) + "...";
    host_.warn(module_.name() + ": output: " + text);
    ++told;
    if (++output_lines_told_ == OutputLinesKept) host_.warn(module_.name() + ": output: more is not shown");
  }
  if (untold > 0 && output_lines_told_ < OutputLinesKept)
    host_.warn(module_.name() + ": output: " + std::to_string(untold) + " more lines not shown");
}

// Tests failed_ before storing anything, so a later failure cannot replace the routine and cause
// of the first.
void ContainedGauge::fail(const std::string& routine, const std::string& short_cause, const std::string& cause) {
  if (failed_) return;
  stopped_routine_ = routine;
  stopped_cause_ = short_cause;
  fail(cause);
}

// Does not end the process itself: finish and stop do that before they come here. Clearing
// pending_ makes a later finish return at once. The display's content stays, but its version moves
// so that whoever compares versions notices the change.
void ContainedGauge::fail(const std::string& cause) {
  if (failed_) return;
  failed_ = true;
  failure_ = cause;
  pending_ = false;
  installed_ = false;
  held_.release();
  ++display_version_;
  host_.tell(module_.name() + ": " + cause + "; the gauge is stopped");
}

void ContainedGauge::start(Command command, const contain::CommandInput& input) {
  if (failed_ || !channel_) return;
  // The block holds one command at a time, so an earlier one is collected before its input is
  // overwritten. Collecting may fail the gauge, hence the second test of failed_.
  if (pending_) finish();
  if (failed_) return;
  input_.clear();
  write_input(input_, input, host_.state());
  // Must come before the memcpy, which would otherwise run past the block's input area.
  if (input_.size() > contain::InputCapacity) {
    fail(std::string(routine_name(command)) + " was given more variables than its worker takes");
    return;
  }
  std::memcpy(channel_->input, input_.data(), input_.size());
  channel_->input_size = uint32_t(input_.size());
  channel_->command = uint32_t(command);
  ++sequence_;
  // The release store comes last: input, size and command are then visible to a worker that sees
  // the new number through an acquire load. finish compares numbers only for equality, so wrapping
  // round to 0 does no harm.
  channel_->request.store(sequence_, std::memory_order_release);
  contain::futex_wake(channel_->request);
  pending_ = true;
  pending_command_ = command;
  // The limit runs from the kick, not from the call to finish, so time the host spends on other
  // gauges counts too.
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(RoutineLimit_ms);
}

// True means nothing is left to wait for, whether the routine returned, failed or was never
// started; false means it is still running.
bool ContainedGauge::finish(Clock::time_point until) {
  if (!pending_ || failed_) return true;
  const char* routine = routine_name(pending_command_);
  // Waits in short slices, so a worker that died is seen at once rather than at the deadline.
  constexpr int64_t Slice_ns = 5'000'000;
  for (;;) {
    // Looked at before the worker's death and the deadline, so an answer given just before either
    // is still used.
    const uint32_t seen = channel_->response.load(std::memory_order_acquire);
    if (seen == sequence_) break;
    int status = 0;
    if (worker_.ended(status)) {
      // The last output is drained before the worker is stopped, so it appears ahead of the line
      // that reports the failure.
      pass_on_output(true);
      stop_worker();
      fail(routine, contain::stop_cause(status), std::string(routine) + " " + ending_cause(status));
      return true;
    }
    const auto now = Clock::now();
    const auto left = deadline_ - now;
    // Tested before `until`, so a caller that only looks in still stops a routine that is past its
    // limit.
    if (left <= std::chrono::nanoseconds(0)) {
      pass_on_output(true);
      stop_worker();
      fail(routine, "no return within " + std::to_string(RoutineLimit_ms) + " ms",
           std::string(routine) + " did not return within " + std::to_string(RoutineLimit_ms) + " ms");
      return true;
    }
    if (until <= now) return false;  // still running: looked for again later
    const auto wait = std::min(left, until - now);
    // Waits only while the word still holds `seen`, so a response stored since the load above is
    // not slept through. With 180 ms left and `until` 20 ms away, the wait is min(180, 20) = 20
    // ms, cut to a 5 ms slice.
    contain::futex_wait(channel_->response, seen,
                        std::min<int64_t>(Slice_ns, std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count()));
  }
  pending_ = false;
  kicked_ = false;
  pass_on_output(false);
  // The worker may go on writing the block: its size is read once, the
  // response copied out once, and only the copy is read and checked.
  const uint32_t size = __atomic_load_n(&channel_->output_size, __ATOMIC_RELAXED);
  if (size > contain::OutputCapacity) {
    stop_worker();
    fail(routine, "outputs too large", std::string(routine) + " handed back more than its worker's channel holds");
    return true;
  }
  response_.assign(channel_->output, size);
  GaugeOutputs& o = outputs_;
  o.key_events.clear();
  o.mouse_calls.clear();
  o.warnings.clear();
  if (!read_outputs(response_, o)) {
    stop_worker();
    fail(routine, "outputs unreadable", std::string(routine) + " handed back outputs the host cannot read");
    return true;
  }
  // Nothing of the response has been applied yet, so a refused one leaves the last good display,
  // look-ups and mouse areas in place.
  if (const std::string problem = contain::check_outputs(o, module_.descriptions()); !problem.empty()) {
    stop_worker();
    fail(std::string(routine) + " handed back " + problem);
    return true;
  }
  installed_ = o.installed;
  if (o.display_included) display_.swap(o.display);
  // The host counts versions itself because fail raises the number too. Worker versions 7, 7, 8 as
  // the first three responses make the host's 1, 1, 2.
  if (o.display_version != worker_display_version_) {
    worker_display_version_ = o.display_version;
    ++display_version_;
  }
  // Other commands leave the look-ups of the last update standing.
  if (pending_command_ == Command::Update || pending_command_ == Command::UpdateAndDraw) lookups_ = o.lookups;
  mouse_registered_ = o.mouse_registered;
  if (o.mouse_areas_included) mouse_.set_areas(std::move(o.mouse_areas));
  for (const MouseFunctionCall& c : o.mouse_calls) append_bounded(mouse_calls_, c, GaugeInstance::MouseCallLogKeep);
  pass_on_warnings(o.warnings, routine);
  // Key events are performed once the routine that sent them has returned,
  // as many as the host performs in one call.
  const size_t performed = std::min(o.key_events.size(), contain::KeyEventsPerformedPerCall);
  for (size_t i = 0; i < performed; ++i) host_.send_key_event(o.key_events[i].id, o.key_events[i].value);
  // Adds what the worker had already dropped to what exceeds the host's bound; performed + dropped
  // is thus all the routine sent.
  const uint64_t dropped = uint64_t(o.key_events.size() - performed) + o.key_events_dropped;
  if (dropped > 0) {
    if (key_events_dropped_ == 0)
      host_.tell(module_.name() + ": " + routine + " sent " + std::to_string(performed + dropped) +
                 " key events; the host performs at most " + std::to_string(contain::KeyEventsPerformedPerCall) +
                 " per call and drops the rest (counted)");
    key_events_dropped_ += dropped;
    host_.count_dropped_key_events(dropped);
  }
  return true;
}

// A repeat of a remembered warning is neither told nor counted. Of 300 different ones, 256 are
// passed on and 44 counted, with one line told at the 257th.
void ContainedGauge::pass_on_warnings(const std::vector<std::string>& warnings, const char* routine) {
  for (const std::string& w : warnings) {
    if (!warnings_.remember(w)) continue;
    if (warnings_told_ < WarningsToldPerGauge) {
      ++warnings_told_;
      host_.warn(w);
      continue;
    }
    if (warnings_dropped_++ == 0)
      host_.tell(module_.name() + ": " + routine + " said more than " + std::to_string(WarningsToldPerGauge) +
                 " different warnings; the rest are counted, not told");
  }
}

void ContainedGauge::stop(const std::string& cause) {
  if (failed_) return;
  pending_ = false;
  kicked_ = false;
  pass_on_output(true);
  stop_worker();
  fail(cause);
}

// Blocks until the routine ends or reaches its limit. If start fails the gauge, finish returns at
// once.
void ContainedGauge::call(Command command, const contain::CommandInput& input) {
  start(command, input);
  finish();
}

void ContainedGauge::install(frame::HostParameter parameter) {
  if (installed_) return;
  call(Command::Install, {.parameter = uint64_t(parameter)});
}
void ContainedGauge::update() { call(Command::Update); }
void ContainedGauge::generate(frame::HostParameter parameter) { call(Command::Generate, {.parameter = uint64_t(parameter)}); }
void ContainedGauge::draw() { call(Command::Draw); }
// The held area is forgotten without a Release command to the worker.
void ContainedGauge::kill() {
  held_.release();
  if (installed_) call(Command::Kill);
}
void ContainedGauge::start_frame(Clock::time_point busy_until) {
  kicked_ = false;
  // A gauge still busy with an earlier frame is not kicked again.
  if (pending_ && !finish(busy_until)) return;
  start(Command::UpdateAndDraw, {});
  // start may have failed without sending anything, so pending_ decides whether this frame is
  // really under way.
  kicked_ = pending_;
}

void ContainedGauge::finish_frame(Clock::time_point until) {
  // A late frame's response is only looked for: the panel's own frame is not held for it.
  finish(kicked_ ? until : std::min(until, Clock::now()));
}

void ContainedGauge::press(double x, double y, double now_s) {
  // Ends an earlier hold first, so the worker gets its Release before the new Press.
  release();
  if (!takes_clicks() || !held_.press(mouse_, x, y, now_s)) return;
  call(Command::Press, {.x = x, .y = y, .now_s = now_s});
  if (failed_) held_.release();
}

void ContainedGauge::hold(double now_s) {
  // No round trip unless the held area repeats and a repeat is due.
  if (!takes_clicks() || !held_.repeat_pending(now_s)) return;
  held_.catch_up(now_s);
  // The host only tracks when a repeat is due; the time goes along so that the worker can make the
  // repeats.
  call(Command::Hold, {.now_s = now_s});
}

void ContainedGauge::release() {
  if (!held_.held()) return;
  held_.release();
  call(Command::Release);
}

// Answered from the areas last handed back, with no round trip to the worker.
uint32_t ContainedGauge::help_id_at(double x, double y) const {
  return !failed_ && mouse_registered_ ? mouse_.help_id_at(x, y) : 0;
}

frame::Cursor ContainedGauge::cursor_at(double x, double y) const {
  return !failed_ && mouse_registered_ ? mouse_.cursor_at(x, y) : frame::Cursor::None;
}

}  // namespace panel
