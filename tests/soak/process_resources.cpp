/*
 * Builds a snapshot of a process from the text under /proc. One pass over the status file gives
 * memory and threads, then the fd folder is counted and the whole process table is scanned for
 * children. A sample of the calling process also asks the allocator for its own figures, and a
 * formatter turns either kind into one line.
 */
#include "process_resources.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace panel::test {

namespace {

int count_entries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// The parent named in /proc/PID/stat: the field after the command, which
// is in parentheses and may itself hold spaces and parentheses.
pid_t parent_of(const char* pid_text) {
  std::ifstream in(std::string("/proc/") + pid_text + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1;
  // The last parenthesis ends the command, whatever it holds: "42 (a) b) S 7" leaves " S 7", so
  // the state is S and the parent 7.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long parent = -1;
  rest >> state >> parent;
  return pid_t(parent);
}

}  // namespace

std::vector<pid_t> child_processes(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long id = std::strtol(e->d_name, &end, 10);
    // Skips entries that are not processes: "self" stops the parse at its first letter.
    if (*end != '\0' || id <= 0) continue;
    if (parent_of(e->d_name) == pid) out.push_back(pid_t(id));
  }
  closedir(d);
  return out;
}

ProcessResources sample_process(pid_t pid) {
  ProcessResources r;
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream status(base + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) r.rss_kib = std::atol(line.c_str() + 6);
    else if (line.rfind("Threads:", 0) == 0) r.threads = std::atoi(line.c_str() + 8);
  }
  // Without a VmRSS line, as for a zombie, the thread count is dropped too, so a sample is never
  // half filled.
  if (r.rss_kib < 0) return {};
  // When a process samples itself, this count includes the still open status stream and the folder
  // handle doing the counting.
  r.fds = count_entries(base + "/fd");
  r.children = int(child_processes(pid).size());
  return r;
}

ProcessResources sample_self() {
  ProcessResources r = sample_process(getpid());
  const struct mallinfo2 m = mallinfo2();
  // Blocks the allocator maps separately are not in uordblks, so hblkhd is added.
  r.heap_kib = long((m.uordblks + m.hblkhd) / 1024);
  return r;
}

std::string describe(const ProcessResources& r) {
  char heap[48] = "";
  if (r.heap_kib >= 0) std::snprintf(heap, sizeof heap, "heap %ld KiB, ", r.heap_kib);
  char buf[160];
  std::snprintf(buf, sizeof buf, "rss %ld KiB, %s%d fds, %d threads, %d children", r.rss_kib, heap, r.fds, r.threads,
                r.children);
  return buf;
}

}  // namespace panel::test
