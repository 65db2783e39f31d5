/*
 * Starts a program with its output on a pipe, watches it without blocking, and kills and reaps it
 * along with its process group. To keep all output, a caller polls drain() and ended(), takes the
 * rest with drain(true) and only then calls stop(), which closes the pipe and drops what was not
 * read. A new spawn(), a takeover and destruction go through stop() first, so one object never
 * holds two workers. The status ended() builds is the word ending_cause() takes apart.
 */
#include "worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/evaluate/resource_shortage.h"

extern char** environ;

namespace panel::contain {

WorkerProcess::~WorkerProcess() { stop(); }

std::string WorkerProcess::spawn(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment, const std::vector<int>& pass) {
  stop();
  int out[2];
  // Both ends close on exec, so no other program the host starts holds them.
  if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0) {
    note_if_resource_shortage(errno);
    return std::string("no pipe for its output: ") + std::strerror(errno);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copies at 1 and 2 do not inherit close-on-exec, so they last through exec while the pipe's
  // own numbers close in the worker.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // A descriptor duplicated onto itself loses its close-on-exec flag.
  for (int fd : pass) posix_spawn_file_actions_adddup2(&actions, fd, fd);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, short(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));

  // argv_text is filled completely before any pointer into it is taken, since growing it could
  // move the strings.
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = environment;
  std::vector<char*> envp;
  if (env_text.empty())
    for (char** e = environ; *e; ++e) envp.push_back(*e);
  else
    for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    note_if_resource_shortage(spawned);
    close(out[0]);
    return std::strerror(spawned);
  }
  pid_ = pid;
  output_ = out[0];
  partial_.clear();
  return "";
}

bool WorkerProcess::ended(int& status) {
  if (pid_ <= 0) return false;
  // With WNOHANG, waitid also returns 0 while the worker still runs; si_pid then stays zero, and
  // the comparison below tells the two apart.
  siginfo_t info{};
  // Looked at, not reaped: the worker's number stays its own (and its
  // group's) until stop() has killed the group.
  if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_) return false;
  // Packs the result as waitpid would: exit status 3 becomes 3 << 8 = 768, and signal 11 with a
  // core dump becomes 11 | 0x80 = 139.
  if (info.si_code == CLD_EXITED) status = (info.si_status & 0xFF) << 8;
  else status = (info.si_status & 0x7F) | (info.si_code == CLD_DUMPED ? 0x80 : 0);
  return true;
}

void WorkerProcess::stop(int limit_ms) {
  // The test also keeps -1 from kill(), which would take it as every process the host may signal.
  if (pid_ > 0) {
    // The group is the worker's own (its session's), numbered as it is.
    if (killpg(pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) break;
      // A process in an uninterruptible wait dies when it wakes; the host does not wait for ever.
      if (std::chrono::steady_clock::now() >= give_up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Once reaped, the number can belong to another process, so it is forgotten and a second
    // stop() signals nothing.
    pid_ = -1;
  }
  if (output_ >= 0) close(output_);
  output_ = -1;
  partial_.clear();
}

std::vector<std::string> WorkerProcess::drain(bool final) {
  std::vector<std::string> lines;
  if (output_ < 0) return lines;
  char buffer[4096];
  size_t taken = 0;
  while (taken < MaxDrainBytes) {
    const ssize_t n = read(output_, buffer, std::min(sizeof buffer, MaxDrainBytes - taken));
    if (n < 0 && errno == EINTR) continue;
    // An empty pipe (EAGAIN), a closed one (0) and a read error all end the call alike; the
    // worker's end is learnt from ended().
    if (n <= 0) break;
    taken += size_t(n);
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        lines.push_back(std::move(partial_));
        partial_.clear();
        continue;
      }
      partial_ += buffer[i];
      // 1200 bytes without a newline give two lines of 512 and leave 176 in partial_ for the next
      // call.
      if (partial_.size() >= MaxLineBytes) {
        lines.push_back(std::move(partial_));
        partial_.clear();
      }
    }
  }
  if (final && !partial_.empty()) {
    lines.push_back(std::move(partial_));
    partial_.clear();
  }
  return lines;
}

std::string ending_cause(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* abbrev = sigabbrev_np(sig);
    return std::string("crashed (") + (abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig)) + ": " +
           strsignal(sig) + ")";
  }
  if (WIFEXITED(status)) return "stopped its worker (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  return "stopped its worker";
}

WorkerProcess& WorkerProcess::operator=(WorkerProcess&& other) noexcept {
  if (this == &other) return *this;
  stop();
  if (output_ >= 0) close(output_);
  pid_ = other.pid_;
  output_ = other.output_;
  partial_ = std::move(other.partial_);
  // Emptied so that the destructor of `other` neither kills the worker nor closes the pipe now
  // held here.
  other.pid_ = -1;
  other.output_ = -1;
  other.partial_.clear();
  return *this;
}

}  // namespace panel::contain
