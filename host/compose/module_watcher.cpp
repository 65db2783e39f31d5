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
constexpr uint32_t WatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_CREATE;
// The folders of the files links name: only the files in them matter.
constexpr uint32_t TargetEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;
// Links followed at most, over every watched folder.
constexpr size_t MaxLinks = 4096;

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
  for (const Folder& folder : std::vector<Folder>(folders_)) follow_links(folder.path);
}

void ModuleWatcher::follow_links(const std::string& folder) {
  const std::string prefix = folder + "/";
  std::erase_if(links_, [&](const Link& l) { return l.link.starts_with(prefix); });
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".so" || !it->is_symlink(ec) || links_.size() >= MaxLinks) continue;
    const std::filesystem::path target = std::filesystem::weakly_canonical(it->path(), ec);
    if (ec) {
      ec.clear();
      continue;
    }
    links_.push_back({it->path().string(), target.string()});
    const std::string target_folder = target.parent_path().string();
    auto same = [&](const Folder& f) { return f.path == target_folder; };
    if (std::any_of(folders_.begin(), folders_.end(), same) || std::any_of(targets_.begin(), targets_.end(), same)) continue;
    // Watching a folder the inotify instance already watches gives its watch again.
    const int wd = inotify_add_watch(fd_, target_folder.c_str(), TargetEvents);
    if (wd >= 0 && !std::any_of(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.wd == wd; }))
      targets_.push_back({wd, target_folder});
  }
}

const std::string* ModuleWatcher::watched_path(int wd) const {
  for (const auto* list : {&folders_, &targets_})
    for (const Folder& f : *list)
      if (f.wd >= 0 && f.wd == wd) return &f.path;
  return nullptr;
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
    std::vector<std::string> relink;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + e->len);
      auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.wd >= 0 && f.wd == e->wd; });
      if (folder != folders_.end() && (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
        lose(*folder);
        continue;
      }
      const std::string* where = watched_path(e->wd);
      if (!where || e->len == 0) continue;
      const std::string name = e->name;
      const std::string path = *where + "/" + name;
      // A written file that a link names replaces the link's module.
      if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
        for (const Link& l : links_)
          if (l.target == path) add_once(files, l.link);
      if (folder == folders_.end() || !name.ends_with(".so")) continue;
      std::error_code ec;
      const bool link = std::filesystem::is_symlink(path, ec);
      // A file made is told once written; a link made is whole at once.
      if ((e->mask & IN_CREATE) && !link) continue;
      add_once(files, path);
      if (link || std::any_of(links_.begin(), links_.end(), [&](const Link& l) { return l.link == path; }))
        add_once(relink, folder->path);
    }
    for (const std::string& f : relink) follow_links(f);
  }
  // A folder that is back is watched again; what it holds is new.
  for (Folder& folder : folders_) {
    if (folder.wd >= 0 || !folder_problem(folder.path).empty()) continue;
    folder.wd = watch(folder.path);
    if (folder.wd < 0) continue;
    if (tell_) tell_(one_line(folder.path) + ": the module folder is back; its modules are watched again");
    follow_links(folder.path);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.path, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".so") add_once(files, it->path().string());
  }
  return files;
}

}  // namespace panel
