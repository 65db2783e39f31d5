// What a running process holds, read from /proc: its resident memory, open
// file descriptors, threads and child processes. The soak samples these over
// a long run to tell memory that grows with flight time, and anything left
// behind, from what a warm panel keeps.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace panel::test {

struct ProcessResources {
  long rss_kib = -1;  // resident memory; -1 when the process is gone
  int fds = -1;       // open file descriptors
  int threads = -1;
  int children = -1;  // processes whose parent it is
  // This process only: the bytes its allocator has handed out and not had
  // back (mallinfo2), which unlike resident memory does not count what the
  // allocator keeps for reuse; -1 for another process.
  long heap_kib = -1;

  bool valid() const { return rss_kib >= 0; }
};

ProcessResources sample_process(pid_t pid);
// This process, its heap in use included.
ProcessResources sample_self();

// The processes whose parent is `pid`.
std::vector<pid_t> child_processes(pid_t pid);

// One line of figures: "rss 123456 KiB, heap 2345 KiB, 12 fds, 3 threads, 0 children".
std::string describe(const ProcessResources& r);

}  // namespace panel::test
