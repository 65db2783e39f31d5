// A module as the panel's process knows it: never opened there. Its file is
// copied once (host/load/module_copy.h); its bitmaps are read from the
// copy's notes; everything else comes from the description its worker sends
// (host/contain/description.h), checked here as a module file is checked.
// The worker that described a module can go on to run its gauge
// (ContainedGauge takes it over), so a gauge costs one worker.
//
// Trials are remembered by the copy's content hash: bytes already tried
// are not tried again (their description still is checked), and bytes
// already refused are refused without a worker. A replacement with other
// bytes is tried afresh, whatever its size and time stamps.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "host/contain/module_worker.h"
#include "host/evaluate/trial.h"
#include "host/load/module_file.h"
#include "host/load/module_record.h"

namespace panel {

class DescribedModule final : public ModuleRecord {
 public:
  DescribedModule() = default;
  // The number of elements described.
  size_t element_count() const { return descriptions().size(); }
  // What its worker's walk and its trial found that a maker should hear of
  // but the host does not refuse (host/contain/description.h), each one line.
  const std::vector<std::string>& findings() const { return findings_; }
  // The tokens each element binds, in tree order (0 for a slot not bound).
  const std::vector<std::vector<uint32_t>>& element_tokens() const { return element_tokens_; }

 private:
  friend class PendingModule;
  std::vector<std::string> findings_;
  std::vector<std::vector<uint32_t>> element_tokens_;
};

// A module being described by its worker. Starting it copies the file,
// reads its bitmaps and starts the worker; poll() then never blocks.
class PendingModule {
 public:
  // `keep_worker`: the worker stays to run the gauge (take it with
  // take_worker()); otherwise it ends once it has described the module.
  // `limits`: the trial's, and its result is then not remembered; null for
  // the usual limits. `beside`: the file is copied and its bitmaps read on a
  // thread of its own, so that not even a large file holds up the caller's
  // loop (the worker is started from the caller's thread, by poll or wait,
  // so that it is bound to a thread that lives as long as the panel).
  PendingModule(const std::string& path, bool keep_worker, const TrialLimits* limits = nullptr, bool beside = false);
  ~PendingModule();
  PendingModule(const PendingModule&) = delete;
  PendingModule& operator=(const PendingModule&) = delete;

  const std::string& path() const { return path_; }
  bool poll();
  void wait();
  // Once done: the module, or null with its problems.
  std::unique_ptr<DescribedModule> take_module() { return std::move(module_); }
  const std::vector<std::string>& problems() const { return problems_; }
  std::unique_ptr<contain::ModuleWorker> take_worker() { return std::move(worker_); }

 private:
  void copy_and_read();
  void start_worker();
  void finish();
  std::string path_;
  TrialLimits limits_{};
  std::thread copying_;
  std::atomic<bool> copied_{false};
  bool started_ = false;
  int shortages_before_ = 0;  // resource shortages told before this started
  bool keep_worker_ = false;
  bool tried_before_ = false;
  bool remember_ = true;
  bool done_ = false;
  std::shared_ptr<const ModuleCopy> copy_;
  std::map<int32_t, Bitmap> bitmaps_;
  std::map<uint32_t, std::string> tooltips_;
  std::set<int32_t> malformed_;
  std::vector<std::string> bitmap_problems_;
  std::unique_ptr<contain::ModuleWorker> worker_;
  std::unique_ptr<DescribedModule> module_;
  std::vector<std::string> problems_;
};

// "PATH: first problem (and N more problems)".
std::string refusal_message(const std::string& path, const std::vector<std::string>& problems);

// Every problem of a module file, found by a worker of its own (the trial)
// and in the description it sends; empty for a good module.
std::vector<std::string> tried_problems(const std::string& path, const TrialLimits& limits = {});

// Describes a module (tried once per content); throws ModuleError naming
// the file and the first problem.
std::unique_ptr<DescribedModule> open_described_module(const std::string& path);

// For a gauge run in this process on purpose (the probe's --in-process, for
// a debugger; tests): tried by a worker first, then opened here from the
// copy that was tried. Throws ModuleError.
std::unique_ptr<ModuleFile> open_tried_module(const std::string& path);

}  // namespace panel
