/*
 * Starts the panel binary as a child process with its standard output on a pipe, and reads that
 * pipe until the first full line gives the address. The pipe's read end stays open as long as the
 * object lives. The destructor asks the child to stop, forces it if needed and reaps it. The
 * measurements look the child up in /proc by its process id, so they mean something only while it
 * runs.
 */
#include "served_panel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace panel::test {

ServedPanelProcess::ServedPanelProcess(const std::vector<std::string>& args) {
  std::vector<std::string> all{PANEL_BINARY, "serve", "--port", "0"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  // Both ends close on exec; the copy that dup2 makes as descriptor 1 does not, so the child keeps
  // only its standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, fds[1], 1);
  if (posix_spawn(&pid_, PANEL_BINARY, &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
  // With the parent's copy of the write end closed, read reports the end of the stream if the
  // child exits early, and the wait below stops at once.
  close(fds[1]);
  out_ = fds[0];
  if (pid_ < 0) throw std::runtime_error("cannot start panel serve");
  // Its first line names the address.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && printed_.find('\n') == std::string::npos) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) break;
    printed_.append(buffer, size_t(n));
  }
  const size_t at = printed_.find("http://");
  if (at == std::string::npos) throw std::runtime_error("panel serve printed no address: " + printed_);
  url_ = printed_.substr(at, printed_.find_first_of(" \n", at) - at);
  port_ = std::atoi(url_.c_str() + url_.find(':', 7) + 1);
}

ServedPanelProcess::~ServedPanelProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    bool gone = false;
    // Up to 500 checks 20 ms apart give the child about 10 seconds to end by itself.
    for (int i = 0; i < 500 && !gone; ++i) {
      gone = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (out_ >= 0) close(out_);
}

int ServedPanelProcess::open_descriptors() const {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

namespace {
// Returns the number after the field's name, or -1 when the process or the field is not there.
long status_field(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}
}  // namespace

int ServedPanelProcess::threads() const { return int(status_field(pid_, "Threads")); }
long ServedPanelProcess::resident_kb() const { return status_field(pid_, "VmRSS"); }

}  // namespace panel::test
