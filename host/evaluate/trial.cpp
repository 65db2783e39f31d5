#include "trial.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <tuple>
#include <csignal>
#include <cstring>

#include "host/evaluate/gauge_instance.h"

namespace panel {

namespace {

// How long a trial may take, loading included, before its child is killed.
constexpr int TrialLimit_ms = 5000;

// What the child does: everything the host does with a module at first.
std::vector<std::string> trial_in_this_process(const std::string& path) {
  std::vector<std::string> problems = ModuleFile::problems(path);
  if (!problems.empty()) return problems;
  auto module = ModuleFile::open(path);
  // What the gauge says while it runs is told again when it runs for real.
  Host host(std::make_unique<NoSystems>());
  host.on_warning = [](const std::string&) {};
  GaugeInstance gauge(host, *module);
  gauge.install();
  gauge.update();
  gauge.draw();
  gauge.kill();
  return {};
}

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

}  // namespace

// Reads the child's report and what it says on stderr together, as they
// come, so a child that fills one pipe while the host waits on the other
// cannot stall either. Gives up at the deadline; returns whether both ends
// were reached.
static bool drain_together(int report_fd, int error_fd, std::string& report, std::string& said, int limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  pollfd fds[2] = {{report_fd, POLLIN, 0}, {error_fd, POLLIN, 0}};
  std::string* into[2] = {&report, &said};
  int open_ends = 2;
  char buffer[4096];
  while (open_ends > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int n = poll(fds, 2, int(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        --open_ends;
        continue;
      }
      // What the child says is told in one line; the rest is read and dropped.
      if (i == 0 || into[i]->size() < 65536) into[i]->append(buffer, size_t(got));
    }
  }
  return true;
}

std::vector<std::string> tried_problems(const std::string& path) {
  int report_pipe[2], error_pipe[2];
  if (pipe(report_pipe) != 0) return ModuleFile::problems(path);
  if (pipe(error_pipe) != 0) {
    close(report_pipe[0]);
    close(report_pipe[1]);
    return ModuleFile::problems(path);
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {report_pipe[0], report_pipe[1], error_pipe[0], error_pipe[1]}) close(fd);
    return ModuleFile::problems(path);
  }
  if (pid == 0) {
    // What the loader or the module says on its way down comes back to the
    // host, which tells it in its own one line.
    close(report_pipe[0]);
    close(error_pipe[0]);
    dup2(error_pipe[1], STDERR_FILENO);
    std::string report;
    for (const std::string& p : trial_in_this_process(path)) report += p + '\n';
    write_all(report_pipe[1], report);
    _exit(0);
  }
  close(report_pipe[1]);
  close(error_pipe[1]);
  std::string report, said;
  const bool finished = drain_together(report_pipe[0], error_pipe[0], report, said, TrialLimit_ms);
  close(report_pipe[0]);
  close(error_pipe[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::vector<std::string> problems;
  if (!finished) {
    problems.push_back("does not finish its trial within " + std::to_string(TrialLimit_ms / 1000) + " s");
    return problems;
  }
  size_t start = 0;
  for (size_t at; (at = report.find('\n', start)) != std::string::npos; start = at + 1)
    problems.push_back(report.substr(start, at - start));
  const bool crashed = WIFSIGNALED(status), stopped = WIFEXITED(status) && WEXITSTATUS(status) != 0;
  if (crashed || stopped) {
    std::string what = crashed ? std::string("crashes when loaded or run (") + strsignal(WTERMSIG(status)) + ")"
                               : "stops the host when loaded or run (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    const std::string first_line = said.substr(0, said.find('\n'));
    if (!first_line.empty()) what += ": " + first_line.substr(0, 200);
    problems.push_back(what);
  }
  return problems;
}

std::vector<std::string> tried_problems_once(const std::string& path) {
  // A file is known by its identity and its change time: the same file is
  // tried once however often it is asked for (a panel that places every
  // module in rows opens each one twice), and a replaced file is tried afresh.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return tried_problems(path);
  using Key = std::tuple<std::string, dev_t, ino_t, off_t, int64_t, int64_t>;
  const Key key{path, st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
  static std::mutex mutex;
  static std::map<Key, std::vector<std::string>> tried;
  {
    std::lock_guard lock(mutex);
    if (auto it = tried.find(key); it != tried.end()) return it->second;
  }
  auto problems = tried_problems(path);
  std::lock_guard lock(mutex);
  tried[key] = problems;
  return problems;
}

std::unique_ptr<ModuleFile> open_tried_module(const std::string& path) {
  auto problems = tried_problems_once(path);
  if (!problems.empty()) {
    std::string message = path + ": " + problems.front();
    if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more problems)";
    throw ModuleError(message);
  }
  return ModuleFile::open(path);
}

}  // namespace panel
