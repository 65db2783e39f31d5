#include "trial.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/evaluate/gauge_instance.h"

namespace panel {

namespace {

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

static std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  close(fd);
  return text;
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
  const std::string report = read_all(report_pipe[0]);
  const std::string said = read_all(error_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::vector<std::string> problems;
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

std::unique_ptr<ModuleFile> open_tried_module(const std::string& path) {
  auto problems = tried_problems(path);
  if (!problems.empty()) {
    std::string message = path + ": " + problems.front();
    if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more problems)";
    throw ModuleError(message);
  }
  return ModuleFile::open(path);
}

}  // namespace panel
