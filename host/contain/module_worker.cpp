/*
 * Runs a worker process for one module and turns whatever becomes of it into either a description
 * or one line of failure text. The constructor creates a shared memory channel and starts the
 * worker with it; poll looks for an answer, then for the worker's end, then at the deadline, and
 * the first of these settles the outcome for good. wait repeats poll, sleeping on the channel's
 * response word in between. The destructor stops the process and unmaps the channel, unless
 * take_channel has handed the mapping on.
 */
#include "module_worker.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/contain/contained_gauge.h"
#include "host/evaluate/resource_shortage.h"

extern char** environ;

namespace panel::contain {

namespace {

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

}  // namespace

// Nor is its leak check run: a worker ends killed, and the check's way of
// stopping the process (a traced child) is what the worker's filter refuses.
std::vector<std::string> worker_environment() {
  std::vector<std::string> env;
  // With AddressSanitizer's own fault handlers off, a crash ends the worker by its signal, which
  // is what poll and stop_cause read from the wait status.
  std::string asan = "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0";
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Inherited options go first because the sanitizer lets a later setting win: detect_leaks=1
    // from outside is still overridden by the detect_leaks=0 at the end. The old entry is not
    // copied, so the variable appears once.
    if (entry.starts_with("ASAN_OPTIONS=")) asan = entry.substr(13) + ":" + asan;
    else env.push_back(entry);
  }
  env.push_back("ASAN_OPTIONS=" + asan);
  return env;
}

std::string stop_cause(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // The abbreviation comes without its prefix, SEGV for SIGSEGV, and is null for signals that
    // have none, which are given by number.
    const char* abbrev = sigabbrev_np(sig);
    return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
  }
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "stopped";
}

std::chrono::milliseconds ModuleWorker::start_limit(const WorkerStart& start) {
  const double trial_s = start.trial ? start.limits.wall_s : 0;
  // Rounded up so that a part of a millisecond is not lost: a trial of 2.5 s adds 2500 ms to the
  // start limit, and one of 0.0004 s adds 1 ms.
  return std::chrono::milliseconds(int64_t(std::ceil(trial_s * 1000)) + WorkerStartLimit_ms);
}

// Failures here are not thrown: done_ and failure_ are set, and the first poll returns true.
ModuleWorker::ModuleWorker(const std::string& path, const ModuleCopy* copy, const WorkerStart& start)
    : describe_only_(start.describe_only) {
  auto give_up = [this](const std::string& why) {
    failure_ = why;
    done_ = true;
  };
  const int fd = memfd_create("gauge-channel", MFD_CLOEXEC);
  // A new memfd has size 0, and touching a mapping beyond the file's end raises SIGBUS, so it is
  // sized before it is mapped.
  if (fd < 0 || ftruncate(fd, sizeof(Channel)) != 0) {
    note_if_resource_shortage(errno);
    if (fd >= 0) close(fd);
    give_up(std::string("cannot be given a worker (") + std::strerror(errno) + ")");
    return;
  }
  void* map = mmap(nullptr, sizeof(Channel), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    note_if_resource_shortage(errno);
    close(fd);
    give_up(std::string("cannot be given a worker (") + std::strerror(errno) + ")");
    return;
  }
  channel_ = new (map) Channel;
  channel_->request.store(0);
  // All ones means no answer yet, and 0 means a description is ready. It has to be set before the
  // worker starts, or it could overwrite the worker's answer.
  channel_->response.store(~0u);
  channel_->output_size = 0;

  const std::string worker = gauge_worker_path(), channel_text = std::to_string(fd);
  const std::string contents = copy ? copy->contents_path() : "";
  const std::string wall = std::to_string(start.limits.wall_s), cpu = std::to_string(start.limits.cpu_s),
                    memory = std::to_string(start.limits.memory_bytes);
  std::vector<std::string> args{path, channel_text};
  if (copy) args.insert(args.end(), {"--contents", contents});
  if (start.trial) args.insert(args.end(), {"--trial", wall, cpu, memory});
  if (start.describe_only) args.push_back("--describe-only");
  std::vector<int> pass{fd};
  if (copy) pass.push_back(copy->fd());
  const std::string problem = process_.spawn(worker, args, worker_environment(), pass);
  // The mapping keeps the memory alive, so the descriptor is closed whether or not the start
  // succeeded.
  close(fd);
  if (!problem.empty()) {
    give_up(worker + ": cannot start the gauge's worker (" + problem + ")");
    return;
  }
  wall_s_ = double(start_limit(start).count()) / 1000;
  deadline_ = std::chrono::steady_clock::now() + start_limit(start);
}

ModuleWorker::~ModuleWorker() {
  process_.stop();
  if (channel_) munmap(channel_, sizeof(Channel));
}

bool ModuleWorker::poll() {
  if (done_) return true;
  // The acquire load keeps the reads of the size and text from moving ahead of it. The answer is
  // looked for first, so one that arrived before the deadline was noticed still counts.
  if (channel_->response.load(std::memory_order_acquire) == 0) {
    // Copied out once (one read of its size), so that a worker still
    // running cannot change it while the host reads it.
    const uint32_t size = channel_->output_size;
    if (size > OutputCapacity) {
      process_.stop();
      failure_ = "its worker described it in more than its channel holds";
    } else {
      description_.assign(channel_->output, size);
      described_ = true;
    }
    done_ = true;
    return true;
  }
  int status = 0;
  if (process_.ended(status)) {
    // Told already? A worker that described its module and ended is read as described.
    if (channel_->response.load(std::memory_order_acquire) == 0) return poll();
    process_.stop();
    failure_ = WIFSIGNALED(status) ? std::string("crashes when loaded (") + strsignal(WTERMSIG(status)) + ")"
               : WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryStatus
                   ? "runs out of memory when loaded"
                   : "ends its worker when loaded (" + stop_cause(status) + ")";
    done_ = true;
    return true;
  }
  if (std::chrono::steady_clock::now() >= deadline_) {
    process_.stop();
    failure_ = "does not finish loading and running within " + seconds(wall_s_);
    done_ = true;
    return true;
  }
  return false;
}

void ModuleWorker::wait() {
  // A worker that dies without answering wakes nobody, so the sleep is cut into 5 ms slices, after
  // which poll sees its end or the deadline.
  constexpr int64_t Slice_ns = 5'000'000;
  while (!poll()) futex_wait(channel_->response, ~0u, Slice_ns);
}

// The view points into this object and is empty when the worker failed.
std::string_view ModuleWorker::description() const { return description_; }

// The caller becomes the one to unmap the channel. Take it only once poll has returned true, since
// an unfinished poll reads through the pointer cleared here. The destructor still stops the
// process.
Channel* ModuleWorker::take_channel() {
  Channel* c = channel_;
  channel_ = nullptr;
  return c;
}

}  // namespace panel::contain
