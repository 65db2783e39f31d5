// Trying a module before the host relies on it. A corrupt library can crash
// the dynamic loader, or its routines can crash on their first call; neither
// may take the host down. So each module is first opened, checked and run
// through install, one update, draw and kill in a child process, and only a
// module that survives that is loaded for real.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/load/module_file.h"

namespace panel {

// Every problem of the module file, found in a child process; a crash there
// is one more problem. Empty for a good module.
std::vector<std::string> tried_problems(const std::string& path);

// The same, remembered for as long as the file stays the same (same file,
// size and change time): a file is tried once per process.
std::vector<std::string> tried_problems_once(const std::string& path);

// Opens a module that passed its trial (tried once per file, as above). Throws ModuleError naming the file
// and the first problem.
std::unique_ptr<ModuleFile> open_tried_module(const std::string& path);

}  // namespace panel
