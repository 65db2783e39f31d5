#include "property_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace panel::flightgear {

namespace {
constexpr double ConnectWait_s = 2.0;    // a connection not made within this is tried again
constexpr size_t MaxAnswerBytes = 65536;  // more unanswered text than this is no property server
}  // namespace

PropertyClient::PropertyClient(std::string address, int port, std::function<double()> clock)
    : address_(std::move(address)), port_(port), clock_(std::move(clock)) {}

PropertyClient::~PropertyClient() {
  if (fd_ >= 0) close(fd_);
}

void PropertyClient::set(const std::string& path, const std::string& value) {
  if (queue_.size() >= MaxQueued) {
    queue_.pop_front();
    ++dropped_;
  }
  queue_.push_back({"set " + path + " " + value + "\r\n", clock_()});
}

void PropertyClient::start_connect() {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port_));
  next_try_s_ = clock_() + RetryAfter_s;
  if (inet_pton(AF_INET, address_.c_str(), &a.sin_addr) != 1) return;
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EINPROGRESS) {
    state_ = State::Connecting;
    return;
  }
  close(fd_);
  fd_ = -1;
}

void PropertyClient::drop_connection() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = State::Idle;
  pending_.clear();
  out_.clear();
  in_.clear();
  next_try_s_ = clock_() + RetryAfter_s;
}

void PropertyClient::poll() {
  const double now = clock_();
  while (!queue_.empty() && now - queue_.front().at_s > SetLifetime_s) {
    queue_.pop_front();
    ++dropped_;
  }
  if (state_ == State::Idle) {
    if (now < next_try_s_) return;
    start_connect();
    if (state_ == State::Idle) return;
  }
  if (state_ == State::Connecting) {
    int error = 0;
    socklen_t len = sizeof error;
    sockaddr_in peer{};
    socklen_t peer_len = sizeof peer;
    // Connected once the socket has a peer; a refusal shows as its error.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || (error != 0 && error != EINPROGRESS)) {
      drop_connection();
      return;
    }
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) {
      if (now >= next_try_s_ + ConnectWait_s) drop_connection();
      return;
    }
    state_ = State::Connected;
    ++connections_;
    for (const std::string& q : queries_) {
      out_ += "get " + q + "\r\n";
      pending_.push_back(q);
    }
    next_ask_s_ = now + AskAgainEvery_s;
  }
  read_in();
  if (state_ != State::Connected) return;
  if (now >= next_ask_s_) {
    for (const std::string& q : queries_)
      if (const auto t = types_.find(q); t != types_.end() && (t->second == "none" || t->second == "unknown") &&
                                         std::find(pending_.begin(), pending_.end(), q) == pending_.end()) {
        out_ += "get " + q + "\r\n";
        pending_.push_back(q);
      }
    next_ask_s_ = now + AskAgainEvery_s;
  }
  // Clicks go out at once: answers are told apart by their paths, however
  // slowly the simulator gives them.
  while (!queue_.empty()) {
    out_ += queue_.front().line;
    queue_.pop_front();
    ++sent_;
  }
  write_out();
}

bool PropertyClient::write_out() {
  while (!out_.empty()) {
    const ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    drop_connection();
    return false;
  }
  return true;
}

void PropertyClient::read_in() {
  char buffer[4096];
  for (int i = 0; i < 64; ++i) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) {  // the simulator went away
      drop_connection();
      return;
    }
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) drop_connection();
      break;
    }
    in_.append(buffer, size_t(n));
  }
  size_t nl;
  while ((nl = in_.find('\n')) != std::string::npos) {
    std::string line = in_.substr(0, nl);
    in_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    answer(line);
  }
  if (in_.size() > MaxAnswerBytes) in_.clear();
}

// An answer reads "PATH = 'VALUE' (TYPE)", after the server's prompts, with
// the path as it was asked; a `set` is answered the same way. The answer is
// matched to its question by that path, not by its place: the simulator
// answers a path it cannot read with a bare prompt, and answers at its own
// pace. An error line that names an asked path answers it with no type.
void PropertyClient::answer(const std::string& text) {
  std::string_view line = text;
  while (line.substr(0, 3) == "/> ") line.remove_prefix(3);
  const size_t eq = line.find(" = '");
  const size_t open = line.rfind('(');
  std::string path, type;
  if (eq != std::string_view::npos && open != std::string_view::npos && open > eq && line.back() == ')') {
    path = std::string(line.substr(0, eq));
    type = std::string(line.substr(open + 1, line.size() - open - 2));
  } else if (line.find("ERR") != std::string_view::npos || line.find("not found") != std::string_view::npos) {
    for (const std::string& q : pending_)
      if (line.find(q) != std::string_view::npos && q.size() > path.size()) path = q;
    type = "none";
  }
  if (path.empty()) return;
  const auto asked = std::find(pending_.begin(), pending_.end(), path);
  if (asked != pending_.end()) {
    pending_.erase(asked);
    types_[path] = type;
    if (pending_.empty()) types_known_ = true;
  } else if (types_.count(path)) {
    types_[path] = type;  // a set's answer, or a question asked twice
  }
}

}  // namespace panel::flightgear
