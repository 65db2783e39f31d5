// A gauge's worker process from its start until it has described its
// module: spawned (host/contain/worker_process.h) with the module's private
// copy passed down, it tries the module in a child of its own, loads it, and
// leaves its description in the shared block. The host waits for that
// without blocking (poll) or with (wait), within a time limit; then a
// ContainedGauge takes the worker over to run the gauge, or, for a
// description alone, the worker ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/contain/protocol.h"
#include "host/contain/worker_process.h"
#include "host/evaluate/trial.h"
#include "host/load/module_copy.h"

namespace panel::contain {

struct WorkerStart {
  bool trial = true;           // tried first (false: the copy's content was tried already)
  TrialLimits limits{};
  bool describe_only = false;  // the worker ends once it has described the module
};

class ModuleWorker {
 public:
  // Starts a worker for the module file `path`, reading its bytes from
  // `copy` (null: from the file itself). A worker that cannot start is
  // done at once, with `failure()` saying why.
  ModuleWorker(const std::string& path, const ModuleCopy* copy, const WorkerStart& start);
  ~ModuleWorker();
  ModuleWorker(const ModuleWorker&) = delete;
  ModuleWorker& operator=(const ModuleWorker&) = delete;

  // Whether the worker has described the module, died or run out of time;
  // never blocks.
  bool poll();
  // Waits until poll() would say so.
  void wait();
  // Why the worker stopped before describing the module, in the words a
  // trial uses ("crashes when loaded or run (Segmentation fault)"); empty
  // while it runs or once it has described the module.
  const std::string& failure() const { return failure_; }
  // The description's bytes as copied out of the block once described
  // (untrusted: read and check them).
  std::string_view description() const;

  // What a ContainedGauge takes over: the running worker and its block.
  // Afterwards this object owns nothing.
  WorkerProcess& process() { return process_; }
  Channel* take_channel();

  // How long a worker may take from its start to its description: its
  // trial's own limit, and as long again for loading the module itself.
  static std::chrono::milliseconds start_limit(const WorkerStart& start);

 private:
  WorkerProcess process_;
  Channel* channel_ = nullptr;
  bool done_ = false;
  bool described_ = false;
  bool describe_only_ = false;
  std::string failure_;
  std::string description_;
  std::chrono::steady_clock::time_point deadline_{};
  double wall_s_ = 0;
};

// Under the address sanitizer a worker's crash is the gauge's fault, to be
// reported by the host in its one line, not by the sanitizer's handler.
std::vector<std::string> worker_environment();

// The cause a stopped process's wait status gives: "SIGSEGV", "exit status 1".
std::string stop_cause(int status);

}  // namespace panel::contain
