/*
 * Starts an Xvfb server as a child process and learns its display number through a pipe, which the
 * server writes to once it has chosen one. That number becomes the ":N" name clients connect to,
 * and the process id is kept so that stopping can end and reap the server.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace panel::test {

std::string VirtualDisplay::find_server() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path && *path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool VirtualDisplay::start(int width, int height, std::string& error) {
  const std::string server = find_server();
  if (server.empty()) {
    error = "no Xvfb on the search path";
    return false;
  }
  int fds[2];
  // Made without close-on-exec, since the server must inherit the write end, whose number it is
  // given as text.
  if (pipe(fds) != 0) {
    error = "no pipe for the display number";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd_text = std::to_string(fds[1]);
  const pid_t pid = fork();
  if (pid < 0) {
    error = "cannot start Xvfb";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    // The server writes the number of the display it took to the pipe.
    std::vector<std::string> args = {server, "-displayfd", fd_text, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early ends the pipe and the read below
  // returns at once.
  close(fds[1]);
  pid_ = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 20 s limit applies to each byte, and a newline ends the number.
  while (poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not say which display it took";
    // The process id is already stored, so this ends and reaps the server that gave no number.
    stop();
    return false;
  }
  name_ = ":" + number;
  return true;
}

void VirtualDisplay::stop() {
  // A second call, such as the destructor's after an explicit stop, does nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  name_.clear();
}

}  // namespace panel::test
