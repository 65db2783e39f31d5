// What a gauge's worker holds itself to before it opens its module, so that
// nothing the module does reaches past its own gauge:
// - a session and process group of its own (a signal to "its group" reaches
//   only itself);
// - limits: WorkerMemoryLimit_MiB of memory (the data segment: heap and
//   private writable mappings; under AddressSanitizer, whose shadow
//   memory reserves terabytes of address space, the sanitizer's heap
//   instead), WorkerOpenFiles descriptors, no core files. Past its memory
//   the worker stops itself with OutOfMemoryStatus, which the host tells
//   as "ran out of memory";
// - none of the privileges (capabilities) of the panel that started it;
// - a seccomp filter that refuses (EPERM) what a gauge never needs:
//   signals to any other process, ptrace and reading or writing another
//   process's memory, exec, new processes (threads stay allowed), sockets,
//   io_uring (which would open sockets past the filter), namespaces,
//   mounts and kernel modules, changing its limits. A system call made through another
//   architecture's entry (32-bit int 0x80, x32) kills the worker: the
//   filter's numbers mean nothing there, so refusing by number is not safe;
// - where the kernel has Landlock, file access only to what loading needs:
//   reading the module file, the shared libraries and the loader's cache,
//   the worker's own /proc entries. Nothing may be written, made or removed.
#pragma once

#include <string>

namespace panel::contain {

inline constexpr int WorkerMemoryLimit_MiB = 256;
inline constexpr int WorkerOpenFiles = 64;

// Confines the calling worker, which is about to open `module_path`. Returns
// an empty string, or what could not be done (the worker then refuses to run
// the module). `landlock` says whether file access is limited: false where
// the kernel has no Landlock.
std::string confine_worker(const std::string& module_path, bool& landlock);

// Landlock's ABI version on this kernel, 0 when it has none.
int landlock_abi();

}  // namespace panel::contain
