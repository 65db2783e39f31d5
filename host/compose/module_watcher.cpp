#include "module_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace panel {

ModuleWatcher::ModuleWatcher(const std::vector<std::string>& folders) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  for (const std::string& folder : folders) {
    std::error_code ec;
    const std::string canonical = std::filesystem::weakly_canonical(folder, ec).string();
    if (std::any_of(folders_.begin(), folders_.end(), [&](auto& f) { return f.second == canonical; })) continue;
    // Close-write: a file written where it stands; moved-to: one renamed into place.
    const int wd = inotify_add_watch(fd_, canonical.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (wd >= 0) folders_.emplace_back(wd, canonical);
  }
}

ModuleWatcher::~ModuleWatcher() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> ModuleWatcher::replaced() {
  std::vector<std::string> files;
  if (fd_ < 0) return files;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + e->len);
      if (e->len == 0) continue;
      const std::string name = e->name;
      if (!name.ends_with(".so")) continue;
      auto folder = std::find_if(folders_.begin(), folders_.end(), [&](auto& f) { return f.first == e->wd; });
      if (folder == folders_.end()) continue;
      const std::string path = folder->second + "/" + name;
      if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
  }
  return files;
}

}  // namespace panel
