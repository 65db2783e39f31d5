#include "property_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace panel::flightgear {

namespace {
constexpr double AnswerWait_s = 2.0;    // the property server answers a connection's questions within this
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
      if (now >= next_try_s_ + AnswerWait_s) drop_connection();
      return;
    }
    state_ = State::Connected;
    ++connections_;
    for (const std::string& q : queries_) {
      out_ += "get " + q + "\r\n";
      pending_.push_back(q);
    }
    answers_due_s_ = now + AnswerWait_s;
  }
  read_in();
  if (state_ != State::Connected) return;
  // Clicks wait until the questions are answered, so that no confirmation of
  // a set is taken for an answer; a server that does not answer in time is
  // not waited for.
  if (!pending_.empty() && now > answers_due_s_) pending_.clear();
  if (pending_.empty())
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

// An answer reads "PATH = 'VALUE' (TYPE)", perhaps after the server's prompt;
// an error line answers its question with no type.
void PropertyClient::answer(const std::string& line) {
  if (pending_.empty()) return;
  const size_t eq = line.find(" = '");
  const size_t open = line.rfind('(');
  if (eq != std::string::npos && open != std::string::npos && open > eq && line.back() == ')') {
    types_[pending_.front()] = line.substr(open + 1, line.size() - open - 2);
    pending_.pop_front();
  } else if (line.find("ERR") != std::string::npos || line.find("not found") != std::string::npos) {
    types_[pending_.front()] = "none";
    pending_.pop_front();
  }
  if (pending_.empty()) types_known_ = true;
}

}  // namespace panel::flightgear
