// Trying a module before the host relies on it. A corrupt library can crash
// the dynamic loader, its load-time code can end the process, loop or eat
// memory, or its routines can crash on their first call; none of that may
// take the host down or stop it. So a module file is first checked from the
// file alone (no code of it runs), then opened, checked and run through
// install, one update, draw and kill in a child process held to a time and
// memory limit, and only a module whose child reports that it finished is
// loaded for real.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/load/module_file.h"

namespace panel {

// What a trial child may take. A good module's trial takes a few
// milliseconds and a few megabytes.
struct TrialLimits {
  double wall_s = 10;                 // from the fork until the child's report is in
  double cpu_s = 3;                   // processor time of the child
  size_t memory_bytes = size_t(1) << 30;  // resident memory beyond what the host holds at the fork
};

// Every problem of the module file, found in a child process; a crash, an
// exit without a report, or a limit reached there is one more problem.
// Empty for a good module.
std::vector<std::string> tried_problems(const std::string& path, const TrialLimits& limits = {});

// The same, remembered for as long as the file stays the same (same file,
// size and change time): a file is tried once per process.
std::vector<std::string> tried_problems_once(const std::string& path);

// Opens a module that passed its trial (tried once per file, as above). Throws ModuleError naming the file
// and the first problem.
std::unique_ptr<ModuleFile> open_tried_module(const std::string& path);

}  // namespace panel
