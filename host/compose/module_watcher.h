// Notices module files that are replaced while the panel runs (a rebuild
// writes the file, or moves a new one into its place), through inotify on
// the folders the modules come from.
//
// A module file that is a symbolic link is followed to the file it names:
// that file's folder is watched too, and a rebuild writing the file (or a
// new one moved into its place) counts as the link's module replaced, as
// does the link itself made or replaced to name another file.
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
  // A module file of a watched folder that is a symbolic link, and the file it names.
  struct Link {
    std::string link;
    std::string target;
  };
  int watch(const std::string& path) const;
  void lose(Folder& folder);
  // Reads the links among a watched folder's module files afresh and
  // watches the folders of the files they name.
  void follow_links(const std::string& folder);
  const std::string* watched_path(int wd) const;

  int fd_ = -1;
  std::vector<Folder> folders_;
  std::vector<Link> links_;
  std::vector<Folder> targets_;  // folders of the files links name, beyond the module folders
  std::function<void(const std::string&)> tell_;
};

}  // namespace panel
