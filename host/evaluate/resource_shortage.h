// Gauges refused for want of resources: the panel's process or the machine
// ran short of descriptors, processes or memory while a module was tried or
// a gauge's worker was started. Such a refusal says nothing about the
// module, so it is told like any other (one line naming the module and the
// cause) and the command goes on with the other gauges; but the command as a
// whole then did less than it was asked, and ends with status 1 (a runtime
// failure) once it has done what it could.
//
// Every place that turns a failed system call into a refused or stopped
// gauge calls `note_if_resource_shortage(errno)`; a command asks
// `resource_shortages()` before it exits.
#pragma once

#include <atomic>
#include <cerrno>

namespace panel {

// Whether a system call's error means that something ran out rather than
// that the call was wrong: descriptors (of the process or the system),
// processes, memory.
inline bool is_resource_shortage(int error) {
  return error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOMEM || error == ENOSPC;
}

namespace detail {
inline std::atomic<int>& resource_shortage_count() {
  static std::atomic<int> count{0};
  return count;
}
}  // namespace detail

// Counts a gauge refused or stopped because of `error`, when it is a
// shortage. Returns whether it was.
inline bool note_if_resource_shortage(int error) {
  if (!is_resource_shortage(error)) return false;
  ++detail::resource_shortage_count();
  return true;
}

// How many gauges this process refused or stopped for want of resources.
inline int resource_shortages() { return detail::resource_shortage_count().load(); }

}  // namespace panel
