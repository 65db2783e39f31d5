// Notices module files that are replaced while the panel runs (a rebuild
// writes the file, or moves a new one into its place), through inotify on
// the folders the modules come from.
//
// A watched folder that goes away (removed, or moved elsewhere, as a clean
// build does) is watched again as soon as a folder stands at its path once
// more; every module file in the new folder counts as replaced then, since
// it may have been written before the watch came back. Each going and coming
// back is told once, in one line.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace panel {

class ModuleWatcher {
 public:
  // Watches each folder given (duplicates once). A folder that cannot be
  // watched is skipped; `watching()` tells whether any is. `tell` hears a
  // watched folder's going and coming back.
  explicit ModuleWatcher(const std::vector<std::string>& folders, std::function<void(const std::string&)> tell = {});
  ~ModuleWatcher();
  ModuleWatcher(const ModuleWatcher&) = delete;
  ModuleWatcher& operator=(const ModuleWatcher&) = delete;

  bool watching() const { return fd_ >= 0 && !folders_.empty(); }
  // The module files (*.so) written and closed, or moved in, since the last
  // call, each once, in the order noticed. Never waits.
  std::vector<std::string> replaced();

 private:
  struct Folder {
    int wd = -1;  // -1 while the folder is gone
    std::string path;
  };
  int watch(const std::string& path) const;
  void lose(Folder& folder);

  int fd_ = -1;
  std::vector<Folder> folders_;
  std::function<void(const std::string&)> tell_;
};

}  // namespace panel
