// Notices module files that are replaced while the panel runs (a rebuild
// writes the file, or moves a new one into its place), through inotify on
// the folders the modules come from.
#pragma once

#include <string>
#include <vector>

namespace panel {

class ModuleWatcher {
 public:
  // Watches each folder given (duplicates once). A folder that cannot be
  // watched is skipped; `watching()` tells whether any is.
  explicit ModuleWatcher(const std::vector<std::string>& folders);
  ~ModuleWatcher();
  ModuleWatcher(const ModuleWatcher&) = delete;
  ModuleWatcher& operator=(const ModuleWatcher&) = delete;

  bool watching() const { return fd_ >= 0 && !folders_.empty(); }
  // The module files (*.so) written and closed, or moved in, since the last
  // call, each once, in the order noticed. Never waits.
  std::vector<std::string> replaced();

 private:
  int fd_ = -1;
  std::vector<std::pair<int, std::string>> folders_;  // watch descriptor, folder
};

}  // namespace panel
