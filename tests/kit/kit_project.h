// Gauges made the way a maker makes them, for the kit's tests: the installed
// `panel new` writes a folder outside the tree, edits may be applied to its
// sources (a deliberate mistake, say), and it is built against the kit
// installed in the test prefix with CMake, as its README says.
#pragma once

#include <string>
#include <vector>

namespace panel::kit_test {

struct ProgramResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};
// Runs a program (no shell), in `cwd` when given, its output collected.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& cwd = "");

// The kit's prefix and the panel installed there.
std::string kit_prefix();
std::string installed_panel();
ProgramResult run_installed_panel(const std::vector<std::string>& args, const std::string& cwd = "");

// A text replaced in one of the folder's files before it is built. The file
// is named relative to the folder; "NAME" in it stands for the module's name
// ("NAME.cpp"). `from` must be found, once or more; every one is replaced.
struct SourceEdit {
  std::string file;
  std::string from;
  std::string to;
};

struct MadeGauge {
  std::string name;
  std::string folder;       // what panel new wrote
  std::string module_dir;   // folder/build/modules: the new module and the shipped ones
  std::string module_file;  // module_dir/NAME.so
  std::string layout;       // folder/NAME_layout.toml
  ProgramResult made;       // panel new
  ProgramResult built;      // cmake configure and build, their output joined; status of the first to fail
};

// `panel new NAME --kind KIND ARGS... --out <work>/NAME`, the edits, then
// configure and build. The work folder is made afresh per name, so each test
// names its gauges uniquely.
MadeGauge make_gauge(const std::string& name, const std::string& kind, const std::vector<SourceEdit>& edits = {},
                     const std::vector<std::string>& new_args = {});

}  // namespace panel::kit_test
