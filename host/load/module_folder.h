// The module folder: where the host looks for modules, and a deliverable's
// name looked up in it.
#pragma once

#include <string>
#include <vector>

namespace panel {

// The folder the host searches for modules: $PANEL_MODULE_DIR, or the
// "modules" folder beside the running program.
std::string default_module_dir();
// Why `dir` cannot serve as the module folder ("no such module folder", a
// link that loops, a name too long); empty when it can.
std::string module_folder_problem(const std::string& dir);
// The module files (*.so) of a folder, sorted by name. Never throws.
std::vector<std::string> find_module_files(const std::string& dir);
// A deliverable's name looked up in `dir`, or a path to a module file as given.
std::string resolve_module(const std::string& name_or_path, const std::string& dir);

}  // namespace panel
