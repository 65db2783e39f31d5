/*
 * Turns a module file into a checked description without running its code in the host. The stages
 * are a private copy with its bitmap and tooltip notes, a worker that tries and describes the
 * copy, and a check that yields either a module or a list of problems. A caller can block through
 * them with wait or step through them with poll. Verdicts are shared across the process by content
 * hash, under one mutex.
 */
#include "described_module.h"

#include <mutex>

#include "host/contain/description.h"
#include "host/evaluate/resource_shortage.h"
#include "host/load/regular_file.h"
#include "host/load/tooltip_notes.h"

namespace panel {

namespace {

// The trials this process made, by the content hash of the bytes tried:
// the problems found (none for bytes that passed) and what the trial found
// besides.
struct Tried {
  std::vector<std::string> problems;
  std::vector<std::string> findings;
};
std::mutex& tried_mutex() {
  // Allocated and not freed, so no destructor at exit can take the mutex or the table from a
  // thread still using it.
  static auto* mutex = new std::mutex;
  return *mutex;
}
// Callers hold tried_mutex() for as long as they use an entry.
std::map<std::string, Tried>& tried() {
  static auto* by_hash = new std::map<std::string, Tried>;
  return *by_hash;
}

}  // namespace

// Three problems a, b, c give "PATH: a (and 2 more problems)"; an empty list gives "PATH:
// refused".
std::string refusal_message(const std::string& path, const std::vector<std::string>& problems) {
  std::string message = path + ": " + (problems.empty() ? std::string("refused") : problems.front());
  if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more problems)";
  return message;
}

// Limits given by the caller switch remembering off, so such a trial neither uses nor changes the
// shared verdicts. With `beside`, only the copying runs on the thread; the worker starts at a
// later poll or wait.
PendingModule::PendingModule(const std::string& path, bool keep_worker, const TrialLimits* limits, bool beside)
    : path_(path), limits_(limits ? *limits : TrialLimits{}), keep_worker_(keep_worker), remember_(limits == nullptr) {
  if (beside) {
    copying_ = std::thread([this] { copy_and_read(); });
    return;
  }
  copy_and_read();
  start_worker();
}

PendingModule::~PendingModule() {
  // The thread works on this object, and destroying a joinable std::thread would terminate the
  // program.
  if (copying_.joinable()) copying_.join();
}

void PendingModule::copy_and_read() {
  // Taken before any work, so that finish can tell whether a shortage was counted in the meantime.
  shortages_before_ = resource_shortages();
  std::string problem;
  copy_ = ModuleCopy::make(path_, problem);
  if (!copy_) problems_ = {problem};
  // The bitmaps are read from the copy without running any of its code.
  else {
    read_bitmap_notes(copy_->contents_path(), bitmaps_, malformed_, bitmap_problems_);
    read_tooltip_notes(copy_->contents_path(), tooltips_, bitmap_problems_);
  }
  // Stored last: a poll that sees true also sees the copy, notes and problems written before it.
  copied_.store(true, std::memory_order_release);
}

void PendingModule::start_worker() {
  if (started_) return;
  started_ = true;
  // The join comes before copy_ is read, since the thread writes it.
  if (copying_.joinable()) copying_.join();
  if (!copy_) {
    done_ = true;
    return;
  }
  bool tried_before = false;
  if (remember_) {
    std::lock_guard lock(tried_mutex());
    if (auto it = tried().find(copy_->hash()); it != tried().end()) {
      // A remembered refusal settles the matter with no worker at all. Bytes that passed still
      // need one to describe them, but it skips the trial.
      if (!it->second.problems.empty()) {
        problems_ = it->second.problems;
        done_ = true;
        return;
      }
      tried_before = true;
    }
  }
  tried_before_ = tried_before;
  worker_ = std::make_unique<contain::ModuleWorker>(
      path_, copy_.get(), contain::WorkerStart{.trial = !tried_before, .limits = limits_, .describe_only = !keep_worker_});
}

bool PendingModule::poll() {
  if (done_) return true;
  if (!started_) {
    // Returns rather than joining a thread that is still copying.
    if (!copied_.load(std::memory_order_acquire)) return false;
    start_worker();
    if (done_) return true;
  }
  if (!worker_->poll()) return false;
  finish();
  return true;
}

void PendingModule::wait() {
  if (done_) return;
  start_worker();
  // start_worker may have finished the job itself, after a failed copy or a known refusal; worker_
  // is then null.
  if (done_) return;
  worker_->wait();
  finish();
}

// Reached only with a worker, hence with a copy whose hash can be used. If the worker failed, `d`
// stays empty and so do its trial findings.
void PendingModule::finish() {
  done_ = true;
  contain::ModuleDescription d;
  if (!worker_->failure().empty()) {
    problems_ = {worker_->failure()};
  } else if (!contain::read_description(worker_->description(), d)) {
    problems_ = {"its worker's description of it cannot be read"};
  } else {
    problems_ = contain::check_description(d, bitmaps_, malformed_, bitmap_problems_);
  }
  // A trial that could not run for want of resources says nothing of the
  // bytes: they are tried again next time.
  std::vector<std::string> trial_findings = d.trial_findings;
  if (remember_ && resource_shortages() == shortages_before_) {
    std::lock_guard lock(tried_mutex());
    Tried& t = tried()[copy_->hash()];
    t.problems = problems_;
    // Bytes tried before are not tried again: what their trial found is remembered.
    if (tried_before_) trial_findings = t.findings;
    else t.findings = trial_findings;
  }
  // Problems mean no module: module_ is left unset and the worker is let go, even when the caller
  // asked to keep it.
  if (!problems_.empty()) {
    worker_.reset();
    return;
  }
  if (!keep_worker_) worker_.reset();
  auto m = std::make_unique<DescribedModule>();
  m->path_ = path_;
  m->name_ = module_stem(path_);
  m->gauge_name_ = d.gauge_name;
  m->header_version_ = d.header_version;
  m->default_width_mm_ = d.default_width_mm;
  for (contain::DescribedElement& e : d.elements) m->descriptions_.push_back(std::move(e.element));
  m->bound_tokens_ = std::move(d.bound_tokens);
  m->declared_mouse_areas_ = std::move(d.mouse_areas);
  // The first loop moved only `element` out of each entry, so `tokens` is still whole, and both
  // lists keep the same order.
  for (contain::DescribedElement& e : d.elements) m->element_tokens_.push_back(std::move(e.tokens));
  m->findings_ = std::move(d.findings);
  m->findings_.insert(m->findings_.end(), trial_findings.begin(), trial_findings.end());
  m->bitmaps_ = std::move(bitmaps_);
  m->tooltips_ = std::move(tooltips_);
  m->copy_ = copy_;
  module_ = std::move(m);
}

// Passing limits forces a fresh trial, whatever is remembered of these bytes.
std::vector<std::string> tried_problems(const std::string& path, const TrialLimits& limits) {
  PendingModule pending(path, false, &limits);
  pending.wait();
  return pending.problems();
}

std::unique_ptr<DescribedModule> open_described_module(const std::string& path) {
  PendingModule pending(path, false);
  pending.wait();
  auto m = pending.take_module();
  if (!m) throw ModuleError(refusal_message(path, pending.problems()));
  return m;
}

std::unique_ptr<ModuleFile> open_tried_module(const std::string& path) {
  auto described = open_described_module(path);
  // A refused module has already thrown above. Opening the copy rather than `path` means a file
  // changed since then is not picked up.
  return ModuleFile::open(path, described->copy()->contents_path());
}

}  // namespace panel
