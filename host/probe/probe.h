// A scripted run of one gauge: load it, install it, perform actions (set
// variables, failures and the selection, run updates, click and hold), and
// report what it shows. The `panel probe` and `panel render` commands and the
// gauge tests all go through here.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/draw/renderer.h"
#include "host/contain/contained_gauge.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/host.h"
#include "host/contain/described_module.h"
#include "host/load/module_file.h"

namespace panel {

// An action that cannot be performed as written; the message names it.
class ProbeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ProbeOptions {
  std::string module{};      // a deliverable's name or a path to a module file
  std::string module_dir{};  // where names are looked up; empty for the default folder
  bool systems = false;      // whether the simulated aircraft answers key events
  std::vector<std::string> actions{};
  // The most host steps one update or hold may take; more is refused.
  uint64_t max_steps = 1000000;
  // Runs the gauge in a worker process of its own, as a panel does (the
  // module is never opened in this process); the report is the same, plus
  // "failure" and "stopped" once a routine has failed. Otherwise the module
  // is tried by a worker and then opened and run in this process.
  bool contained = false;
};

inline constexpr double DefaultUpdateInterval_s = 1.0 / 18.0;

class ProbeSession {
 public:
  // Loads and installs the gauge. Throws ModuleError for a refused module.
  explicit ProbeSession(const ProbeOptions& options);
  // The same over a module already open (and tried), which must outlive the
  // session; options.module is not read.
  ProbeSession(const ProbeOptions& options, const ModuleFile& module);
  ~ProbeSession();

  // Performs one action. Throws ProbeError when it cannot be parsed.
  void run(const std::string& action);
  // Performs the options' actions, or one update when there are none.
  void run_all();
  // One host step: time moves on, a held button repeats, then update and draw.
  void step();

  // The report: the gauge, every element's display state in tree order, the
  // key events sent and the mouse functions called over the whole session
  // (each with its area's entry number and what it returned), and the tokens
  // the module looked up during the last update.
  nlohmann::json json() const;
  // The same report with its keys in the documented order, for printing.
  nlohmann::ordered_json report() const;
  GaugeRunner& gauge() { return *gauge_; }
  // The gauge when it runs in this process; null when contained.
  GaugeInstance* instance() { return instance_; }
  // The contained gauge; null in this process.
  ContainedGauge* contained() { return contained_; }
  Host& host() { return *host_; }
  // What the host knows of the module, wherever it runs.
  const ModuleRecord& record() const { return *record_; }
  // The module opened in this process; throws std::logic_error when the
  // gauge is contained and the module was never opened here.
  const ModuleFile& module() const;

 private:
  ProbeOptions options_;
  void install(std::unique_ptr<contain::ModuleWorker> worker);
  std::unique_ptr<ModuleRecord> owned_module_;
  const ModuleRecord* record_ = nullptr;
  const ModuleFile* file_ = nullptr;
  ContainedGauge* contained_ = nullptr;
  std::unique_ptr<Host> host_;
  std::unique_ptr<GaugeRunner> gauge_;
  GaugeInstance* instance_ = nullptr;
  double dt_s_ = DefaultUpdateInterval_s;
  bool holding_ = false;
  std::vector<KeyEvent> key_events_;  // the latest of the whole probe (at least Host::KeyEventLogKeep)
};

// Performs a set, fail, repair or select action on the host's state.
// Returns false for any other verb; throws ProbeError for a malformed one.
bool apply_state_action(HostState& state, const std::string& action);

// Runs a probe and returns its report.
nlohmann::json run_probe(const ProbeOptions& options);

// The report of one element, as the probe prints it.
nlohmann::ordered_json element_json(const ElementDisplay& d);

}  // namespace panel
