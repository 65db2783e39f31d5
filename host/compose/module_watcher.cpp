#include "module_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "host/load/regular_file.h"

namespace panel {

namespace {

// Close-write: a file written where it stands; moved-to: one renamed into
// place. The folder's own removal or move ends its watch.
constexpr uint32_t WatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void add_once(std::vector<std::string>& files, const std::string& path) {
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

}  // namespace

ModuleWatcher::ModuleWatcher(const std::vector<std::string>& folders, std::function<void(const std::string&)> tell)
    : tell_(std::move(tell)) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  for (const std::string& folder : folders) {
    std::error_code ec;
    const std::string canonical = std::filesystem::weakly_canonical(folder, ec).string();
    if (std::any_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == canonical; })) continue;
    const int wd = watch(canonical);
    if (wd >= 0) folders_.push_back({wd, canonical});
  }
}

ModuleWatcher::~ModuleWatcher() {
  if (fd_ >= 0) close(fd_);
}

int ModuleWatcher::watch(const std::string& path) const { return inotify_add_watch(fd_, path.c_str(), WatchedEvents); }

void ModuleWatcher::lose(Folder& folder) {
  if (folder.wd < 0) return;
  // A folder moved elsewhere is still watched where it went: not any more.
  inotify_rm_watch(fd_, folder.wd);
  folder.wd = -1;
  if (tell_) tell_(one_line(folder.path) + ": the module folder is gone; its modules are watched again once it is back");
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
      auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.wd >= 0 && f.wd == e->wd; });
      if (folder == folders_.end()) continue;
      if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        lose(*folder);
        continue;
      }
      if (e->len == 0) continue;
      const std::string name = e->name;
      if (!name.ends_with(".so")) continue;
      add_once(files, folder->path + "/" + name);
    }
  }
  // A folder that is back is watched again; what it holds is new.
  for (Folder& folder : folders_) {
    if (folder.wd >= 0 || !folder_problem(folder.path).empty()) continue;
    folder.wd = watch(folder.path);
    if (folder.wd < 0) continue;
    if (tell_) tell_(one_line(folder.path) + ": the module folder is back; its modules are watched again");
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".so") add_once(files, it->path().string());
  }
  return files;
}

}  // namespace panel
