// Stand-ins for FlightGear on the loopback address: a sender that plays
// recorded lines over UDP, and a property server that answers `get` with a
// type and records every `set`. Both are pumped from the test's own thread;
// every wait is bounded in count and time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace panel::testing {

class LineSender {
 public:
  explicit LineSender(int port) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &to_.sin_addr);
  }
  ~LineSender() { close(fd_); }
  void send(const std::string& packet) {
    sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

class TestPropertyServer {
 public:
  // Listens on 127.0.0.1 at `port` (0: any free one).
  explicit TestPropertyServer(int port = 0) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_fd_, 4);
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TestPropertyServer() {
    if (client_fd_ >= 0) close(client_fd_);
    close(listen_fd_);
  }
  int port() const { return port_; }
  // Properties answered with the type "none", as FlightGear answers for a
  // property only the protocol made.
  std::set<std::string> missing;
  // Properties answered with a bare prompt, as FlightGear answers a path it
  // cannot read.
  std::set<std::string> unreadable;
  // At most this many commands answered a pump, as a simulator running at a
  // few frames a second answers (0: all that are waiting).
  size_t answers_per_pump = 0;
  std::vector<std::string> sets;  // "PATH VALUE" of every set, in order
  int connections = 0;
  // A server that never reads what it is sent (its buffers fill).
  bool reading = true;

  // Accepts, reads and answers what is waiting.
  void pump() {
    if (client_fd_ < 0) {
      client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client_fd_ < 0) return;
      ++connections;
      // The prompt comes before any command, as FlightGear's does.
      ::send(client_fd_, "/> ", 3, MSG_NOSIGNAL);
    }
    if (!reading) return;
    char buffer[4096];
    for (int i = 0; i < 16; ++i) {
      const ssize_t n = recv(client_fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      in_.append(buffer, size_t(n));
    }
    size_t nl, answered = 0;
    while ((answers_per_pump == 0 || answered < answers_per_pump) && (nl = in_.find('\n')) != std::string::npos) {
      ++answered;
      std::string line = in_.substr(0, nl);
      in_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("get ", 0) == 0) {
        const std::string path = line.substr(4);
        const std::string answer = unreadable.count(path) ? std::string("/> ")
                                   : missing.count(path)  ? path + " = '' (none)\r\n/> "
                                                          : path + " = '0' (double)\r\n/> ";
        ::send(client_fd_, answer.data(), answer.size(), MSG_NOSIGNAL);
      } else if (line.rfind("set ", 0) == 0) {
        sets.push_back(line.substr(4));
        const std::string answer = line.substr(4) + " = 'x' (double)\r\n/> ";
        ::send(client_fd_, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    }
  }
  // The simulator going away: the connection closes.
  void drop_client() {
    if (client_fd_ >= 0) close(client_fd_);
    client_fd_ = -1;
    in_.clear();
  }

 private:
  int listen_fd_ = -1, client_fd_ = -1, port_ = 0;
  std::string in_;
};

// Calls `step` until `done` holds, at most 400 times 5 ms apart.
inline bool pump_until(const std::function<void()>& step, const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace panel::testing
