// Trying a module before the host relies on it. A corrupt library can crash
// the dynamic loader, its load-time code can end the process, loop or eat
// memory, or its routines can crash on their first call. None of it runs in
// the host: a module's worker (host/contain/worker_main.cpp), before it
// loads the module itself, runs the trial in a child of its own held to a
// time and memory limit: the module opened, checked and run through
// install, one update, draw and kill. Only a module whose child reports that
// it finished is loaded by the worker and described to the host.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace panel {

// What a trial child may take. A good module's trial takes a few
// milliseconds and a few megabytes.
struct TrialLimits {
  double wall_s = 10;                 // from the fork until the child's report is in
  double cpu_s = 3;                   // processor time of the child
  size_t memory_bytes = size_t(1) << 30;  // resident memory beyond what the worker holds at the fork
};

// In a worker, before any code of the module runs there: every problem of
// the module (`path` names it, its bytes are read from `contents`), found in
// a child process; a crash, an exit without a report, or a limit reached
// there is one more problem. Empty for a good module. Forks the calling
// process, which must be a worker's, single-threaded and without module code.
// `confine` runs in the child before it opens the module (the worker's own
// confinement); what it returns is a problem.
// `findings`, when given, gets what the module's callbacks did on the
// trial's values (every variable 0) that a maker should hear of but the
// host does not refuse: a needle or icon value that is NaN or an infinity,
// a string written past its length, each warning the gauge caused.
std::vector<std::string> trial_in_child(const std::string& path, const std::string& contents, const TrialLimits& limits,
                                        const std::function<std::string()>& confine,
                                        std::vector<std::string>* findings = nullptr);

}  // namespace panel
