/*
 * Settles which folder modules come from, says why a folder will not serve, lists its .so files
 * and turns a module's name into a path. Filesystem errors are taken as error codes and end as a
 * fallback, a message or a shorter list.
 */
#include "module_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/load/regular_file.h"

namespace panel {

std::string default_module_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("PANEL_MODULE_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "modules";
  return (exe.parent_path() / "modules").string();
}

std::string module_folder_problem(const std::string& dir) {
  std::string problem = folder_problem(dir);
  if (problem == "no such folder") return "no such module folder";
  if (problem.empty()) {
    std::error_code ec;
    // folder_problem only looks at the path's type; opening the folder also finds one that this
    // process may not read.
    std::filesystem::directory_iterator probe(dir, ec);
    if (ec) problem = "cannot be searched (" + ec.message() + ")";
  }
  return problem;
}

std::vector<std::string> find_module_files(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  // Never throws: a folder that cannot be searched yields what was found.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".so") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string resolve_module(const std::string& name_or_path, const std::string& dir) {
  // "airspeed" in "modules" becomes "modules/airspeed.so", while "./airspeed" and "airspeed.so"
  // come back unchanged and `dir` is ignored.
  if (name_or_path.find('/') != std::string::npos || name_or_path.ends_with(".so")) return name_or_path;
  return (std::filesystem::path(dir) / (name_or_path + ".so")).string();
}

}  // namespace panel
