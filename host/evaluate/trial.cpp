#include "trial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/resource_shortage.h"
#include "host/load/regular_file.h"

namespace panel {

namespace {

// The child's last report line: only a child that writes it has finished
// its trial, whatever its exit status says.
constexpr char FinishedLine[] = "trial finished";
// A report line that tells a finding rather than a problem.
constexpr std::string_view FindingPrefix = "finding: ";
// At most this many findings are told of one trial.
constexpr size_t MaxTrialFindings = 32;
// What is kept of the child's own output (its first line is told).
constexpr size_t MaxChildOutput = 64 * 1024;
// How often the parent looks at the child's memory while it waits.
constexpr int WatchInterval_ms = 10;

std::string value_word(double v) { return std::isnan(v) ? "NaN" : v > 0 ? "an infinity (+inf)" : "an infinity (-inf)"; }

// What the child does: everything the host does with a module at first.
// What the gauge says while it runs is told again when it runs for real;
// here it becomes the trial's findings.
std::vector<std::string> trial_in_this_process(const std::string& path, const std::string& contents,
                                               std::vector<std::string>& findings) {
  std::vector<std::string> problems;
  auto module = ModuleFile::open(path, contents, problems);
  if (!module) return problems;
  Host host(std::make_unique<NoSystems>());
  const std::string own_prefix = path + ": ";
  host.on_warning = [&](const std::string& w) {
    if (findings.size() >= MaxTrialFindings) return;
    findings.push_back((w.starts_with(own_prefix) ? w.substr(own_prefix.size()) : w) + " (on the trial's values, every variable 0)");
  };
  GaugeInstance gauge(host, *module);
  gauge.install();
  gauge.update();
  for (const ElementDisplay& d : gauge.display()) {
    const char* what = d.kind == frame::ElementKind::Needle ? "needle" : d.kind == frame::ElementKind::Icon ? "icon" : nullptr;
    if (what && !std::isfinite(d.value) && findings.size() < MaxTrialFindings)
      findings.push_back("element " + std::to_string(d.index) + ": its " + what + " callback gives " + value_word(d.value) +
                         " on the trial's values (every variable 0)");
  }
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

// Resident memory of a process in bytes, from /proc; 0 when unknown.
size_t resident_bytes(const std::string& statm) {
  std::FILE* f = std::fopen(statm.c_str(), "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return got == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

#if !defined(__SANITIZE_ADDRESS__)
size_t address_space_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0;
  const int got = std::fscanf(f, "%llu", &size);
  std::fclose(f);
  return got == 1 ? size_t(size) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}
#endif

// In the child: the limits the kernel enforces by itself. Processor time
// ends a loop even when the parent is slow to look. The address space is a
// backstop far above the memory limit (the parent's watch on resident memory
// gives the plain answer first); under the address sanitizer, whose shadow
// memory reserves terabytes, only the parent's watch applies.
void limit_this_process(const TrialLimits& limits) {
  const rlim_t cpu = rlim_t(std::ceil(limits.cpu_s));
  const rlimit cpu_limit{cpu, cpu + 1};
  setrlimit(RLIMIT_CPU, &cpu_limit);
#if !defined(__SANITIZE_ADDRESS__)
  if (const size_t now = address_space_bytes(); now > 0) {
    const rlim_t space = rlim_t(now + 4 * limits.memory_bytes);
    const rlimit space_limit{space, space};
    setrlimit(RLIMIT_AS, &space_limit);
  }
#endif
}

struct ChildOutput {
  int fd;
  std::string text;
  bool open = true;
};

void drain(ChildOutput& out) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      out.open = false;
      close(out.fd);
      return;
    }
    // Past the cap the output is read and dropped, so the child never blocks on it.
    if (out.text.size() < MaxChildOutput) out.text.append(buffer, std::min(size_t(n), MaxChildOutput - out.text.size()));
  }
}

std::string mebibytes(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

}  // namespace

std::vector<std::string> trial_in_child(const std::string& path, const std::string& contents, const TrialLimits& limits,
                                        const std::function<std::string()>& confine, std::vector<std::string>* findings) {
  int report_pipe[2], error_pipe[2];
  if (pipe2(report_pipe, O_CLOEXEC) != 0) {
    note_if_resource_shortage(errno);
    return {"cannot be tried (no pipe: " + std::string(std::strerror(errno)) + ")"};
  }
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    note_if_resource_shortage(error);
    close(report_pipe[0]);
    close(report_pipe[1]);
    return {"cannot be tried (no pipe: " + std::string(std::strerror(error)) + ")"};
  }
  const size_t host_resident = resident_bytes("/proc/self/statm");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    note_if_resource_shortage(error);
    for (int fd : {report_pipe[0], report_pipe[1], error_pipe[0], error_pipe[1]}) close(fd);
    return {"cannot be tried (no child process: " + std::string(std::strerror(error)) + ")"};
  }
  if (pid == 0) {
    // Its own session and process group, so that anything it starts ends with it.
    setsid();
    limit_this_process(limits);
    // What the loader or the module says on its way down comes back to the
    // host, which tells it in its own one line.
    close(report_pipe[0]);
    close(error_pipe[0]);
    dup2(error_pipe[1], STDERR_FILENO);
    std::string report;
    if (std::string problem = confine ? confine() : ""; !problem.empty()) report += one_line("cannot be tried: " + problem) + '\n';
    else {
      std::vector<std::string> found;
      for (const std::string& p : trial_in_this_process(path, contents, found)) report += one_line(p) + '\n';
      for (const std::string& f : found) report += std::string(FindingPrefix) + one_line(f) + '\n';
    }
    report += std::string(FinishedLine) + '\n';
    write_all(report_pipe[1], report);
    _exit(0);
  }
  close(report_pipe[1]);
  close(error_pipe[1]);
  ChildOutput outputs[2] = {{report_pipe[0], {}}, {error_pipe[0], {}}};
  for (ChildOutput& o : outputs) fcntl(o.fd, F_SETFL, fcntl(o.fd, F_GETFL) | O_NONBLOCK);

  // Both pipes are drained together until the child has closed them, while
  // its time and memory are watched.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.wall_s));
  const std::string statm = "/proc/" + std::to_string(pid) + "/statm";
  std::string limit_reached;
  int status = 0;
  bool reaped = false;
  while (outputs[0].open || outputs[1].open || !reaped) {
    if (!reaped) {
      const pid_t r = waitpid(pid, &status, WNOHANG);
      reaped = r == pid || (r < 0 && errno != EINTR);
    }
    if (!reaped && host_resident > 0 && resident_bytes(statm) > host_resident + limits.memory_bytes) {
      limit_reached = "uses more than " + mebibytes(limits.memory_bytes) + " of memory when loaded or run";
      break;
    }
    if (Clock::now() >= deadline) {
      // A child that has ended but left its pipes to something it started is judged by its report.
      if (reaped) break;
      limit_reached = "does not finish loading and running within " + seconds(limits.wall_s);
      break;
    }
    pollfd fds[2];
    nfds_t n = 0;
    for (ChildOutput& o : outputs)
      if (o.open) fds[n++] = {o.fd, POLLIN, 0};
    if (n > 0) poll(fds, n, WatchInterval_ms);
    // Both pipes closed: the child is on its way out; look again soon.
    else if (!reaped) usleep(200);
    for (ChildOutput& o : outputs)
      if (o.open) drain(o);
  }
  if (!limit_reached.empty() || !reaped) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    if (!reaped)
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
  } else {
    // Whatever the module started in the child's group ends with the trial.
    kill(-pid, SIGKILL);
  }
  for (ChildOutput& o : outputs)
    if (o.open) close(o.fd);

  std::vector<std::string> problems;
  bool finished = false;
  const std::string& report = outputs[0].text;
  size_t start = 0;
  for (size_t at; (at = report.find('\n', start)) != std::string::npos; start = at + 1) {
    const std::string line = report.substr(start, at - start);
    if (line == FinishedLine) finished = true;
    else if (finished) continue;
    else if (line.starts_with(FindingPrefix)) {
      if (findings) findings->push_back(line.substr(FindingPrefix.size()));
    } else problems.push_back(line);
  }
  const std::string& said = outputs[1].text;
  std::string first_line = one_line(said.substr(0, said.find('\n')).substr(0, 200));
  auto with_output = [&](std::string what) { return first_line.empty() ? what : what + ": " + first_line; };
  if (!limit_reached.empty()) {
    problems.push_back(with_output(limit_reached));
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    problems.push_back(with_output("runs for more than " + seconds(std::ceil(limits.cpu_s)) + " of processor time when loaded or run"));
  } else if (WIFSIGNALED(status)) {
    problems.push_back(with_output(std::string("crashes when loaded or run (") + strsignal(WTERMSIG(status)) + ")"));
  } else if (!finished) {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    problems.push_back(with_output("stops the host when loaded or run (exit status " + std::to_string(code) + " before its trial finished)"));
  }
  return problems;
}

}  // namespace panel
