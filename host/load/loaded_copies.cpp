#include "loaded_copies.h"

#include <map>
#include <memory>
#include <mutex>

#include "host/load/module_copy.h"

namespace panel {

namespace {

// The private copies in use, by the module they copy (its path and the
// content hash of its bytes). A copy stays open as long as a module loaded
// from it is: the loader knows an image by the name it was opened under
// ("/proc/self/fd/N"), so that name must not come back for another file
// while this one is loaded.
struct SharedCopy {
  std::shared_ptr<const ModuleCopy> copy;
  int users;
};
// Never destroyed: a module still open while the program ends (a static one)
// releases its copy after every other static is gone.
std::mutex& copies_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<std::string, SharedCopy>& copies() {
  static auto* in_use = new std::map<std::string, SharedCopy>;
  return *in_use;
}

}  // namespace

int acquire_loaded_copy(const std::string& path, const std::string& source, std::string& key) {
  std::string problem;
  auto copy = ModuleCopy::make(source, problem);
  if (!copy) return -1;
  key = path + "|" + copy->hash();
  std::lock_guard lock(copies_mutex());
  auto it = copies().find(key);
  if (it != copies().end()) {
    ++it->second.users;
    return it->second.copy->fd();
  }
  copies()[key] = {copy, 1};
  return copy->fd();
}

void release_loaded_copy(const std::string& key) {
  std::lock_guard lock(copies_mutex());
  auto it = copies().find(key);
  if (it == copies().end() || --it->second.users > 0) return;
  copies().erase(it);
}

}  // namespace panel
