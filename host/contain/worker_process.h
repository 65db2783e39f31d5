// One worker process of our own: the `panel-gauge-worker` program (or
// another program of ours) started with posix_spawn, so that nothing of the
// host's threads or state is inherited but what is passed on purpose.
//
// - Its own session and process group from the start (POSIX_SPAWN_SETSID):
//   a signal it sends to "its group" reaches only itself and what it
//   started, never the host; the host's terminal signals never reach it.
// - Default signal actions and an empty signal mask, whatever the host has.
// - stdin is /dev/null; stdout and stderr are one pipe the host drains
//   without blocking (drain()), a bounded amount at a time. The worker's end
//   is non-blocking too: a worker that says more than the pipe holds before
//   the host drains loses the rest rather than stalling its routine.
// - Passed descriptors keep their numbers; every other one is closed.
// - stop() kills the whole process group (SIGKILL), so that a child the
//   worker started, had one got through, goes with it; reaping waits a
//   bounded time.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace panel::contain {

// The worker's exit status when it ran out of the memory it was given
// (host/contain/confinement.h): the host tells it as such.
inline constexpr int OutOfMemoryStatus = 112;

class WorkerProcess {
 public:
  WorkerProcess() = default;
  ~WorkerProcess();  // stops the worker
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  // Takes over `other`'s worker (stopping this one's first): the worker
  // that described a module goes on to run its gauge.
  WorkerProcess& operator=(WorkerProcess&& other) noexcept;

  // Starts `program` with `args` (after argv[0]) and the host's environment
  // as `environment` gives it (empty: the host's own). The descriptors in
  // `pass` are open in the worker at the same numbers. Returns an empty
  // string, or why it could not start ("No such file or directory").
  std::string spawn(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment = {}, const std::vector<int>& pass = {});

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

  // Whether the worker has ended (its status then in `status`, as waitpid
  // gives it). The worker is not reaped yet: its group is killed first, so
  // that nothing it started outlives it, then it is reaped.
  bool ended(int& status);

  // Kills the worker's whole process group and reaps the worker, waiting at
  // most `limit_ms` for it (SIGKILL is not refused, so that is seldom long).
  void stop(int limit_ms = 2000);

  // What the worker wrote on stdout and stderr since the last call, in
  // complete lines (a line longer than MaxLineBytes is cut there), at most
  // MaxDrainBytes at a time; `final` also takes an unfinished last line.
  // Lines are raw bytes: make them printable before showing them.
  static constexpr size_t MaxLineBytes = 512;
  static constexpr size_t MaxDrainBytes = 16 * 1024;
  std::vector<std::string> drain(bool final = false);

 private:
  pid_t pid_ = -1;
  int output_ = -1;  // the read end of the worker's stdout and stderr
  std::string partial_;
};

// The worker's end in words: "crashed (SIGSEGV: Segmentation fault)",
// "stopped its worker (exit status 3)".
std::string ending_cause(int status);

}  // namespace panel::contain
