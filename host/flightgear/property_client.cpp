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
  const double now = clock_();
  for (Queued& q : queue_)
    if (q.path == path) {  // the newer value replaces the older one in its place
      q.value = value;
      q.at_s = now;
      q.late = q.late || !connected();
      ++replaced_;
      return;
    }
  if (queue_.size() >= MaxQueued) {
    ++dropped_;
    return;
  }
  if (!connected() && std::none_of(queue_.begin(), queue_.end(), [](const Queued& q) { return q.late; }))
    notice("Click waits: FlightGear's property server at " + address_ + ":" + std::to_string(port_) +
           " is not connected; it is sent if the server is back within " + std::to_string(int(SetLifetime_s)) + " s");
  queue_.push_back({path, value, now, !connected()});
}

size_t PropertyClient::sets_waiting() const { return queue_.size() + out_sets_; }

std::vector<std::string> PropertyClient::take_notices() {
  std::vector<std::string> taken;
  taken.swap(notices_);
  return taken;
}

void PropertyClient::notice(std::string text) {
  if (notices_.size() < MaxNotices) notices_.push_back(std::move(text));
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
  // Sets the socket did not take whole wait again, in their order, unless a
  // newer set of the same property is already waiting.
  for (auto o = out_.rbegin(); o != out_.rend(); ++o) {
    if (!o->set) continue;
    if (std::any_of(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.path == o->set->path; })) {
      ++replaced_;
      continue;
    }
    o->set->late = true;
    queue_.push_front(std::move(*o->set));
  }
  while (queue_.size() > MaxQueued) {
    queue_.pop_back();
    ++dropped_;
  }
  out_.clear();
  out_bytes_ = out_sets_ = written_ = 0;
  in_.clear();
  next_try_s_ = clock_() + RetryAfter_s;
}

void PropertyClient::fill_out() {
  while (!queue_.empty() && out_bytes_ < MaxUnsentBytes) {
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    Outgoing o{"set " + q.path + " " + q.value + "\r\n", std::move(q)};
    out_bytes_ += o.bytes.size();
    ++out_sets_;
    out_.push_back(std::move(o));
  }
}

void PropertyClient::poll() {
  const double now = clock_();
  const size_t before = queue_.size();
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return now - q.at_s > SetLifetime_s; }),
               queue_.end());
  dropped_ += before - queue_.size();
  // Sets handed to a socket that does not take them go too, but for one
  // the socket took in part.
  for (auto o = out_.begin() + (written_ > 0 ? 1 : 0); o != out_.end();) {
    if (!o->set || now - o->set->at_s <= SetLifetime_s) {
      ++o;
      continue;
    }
    out_bytes_ -= o->bytes.size();
    --out_sets_;
    ++dropped_;
    o = out_.erase(o);
  }
  if (dropped_ > told_dropped_ && now >= next_drop_notice_s_) {
    notice(std::to_string(dropped_ - told_dropped_) + (dropped_ - told_dropped_ == 1 ? " click" : " clicks") +
           " dropped, not sent to FlightGear: its property server at " + address_ + ":" + std::to_string(port_) +
           (connected() ? " is not taking them" : " is not connected"));
    told_dropped_ = dropped_;
    next_drop_notice_s_ = now + 1.0;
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
      out_.push_back({"get " + q + "\r\n", std::nullopt});
      out_bytes_ += out_.back().bytes.size();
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
        out_.push_back({"get " + q + "\r\n", std::nullopt});
        out_bytes_ += out_.back().bytes.size();
        pending_.push_back(q);
      }
    next_ask_s_ = now + AskAgainEvery_s;
  }
  // Clicks go out at once: answers are told apart by their paths, however
  // slowly the simulator gives them. They leave the queue as the socket
  // takes them.
  for (;;) {
    fill_out();
    const bool all_taken = write_out();
    if (state_ != State::Connected || !all_taken || queue_.empty()) break;
  }
  if (late_sent_ > 0) {
    notice(std::to_string(late_sent_) + (late_sent_ == 1 ? " click" : " clicks") +
           " made while FlightGear's property server was away sent now that it is back");
    late_sent_ = 0;
  }
}

// Writes what the socket takes; true when it took everything handed over.
bool PropertyClient::write_out() {
  while (!out_.empty()) {
    Outgoing& o = out_.front();
    const ssize_t n = send(fd_, o.bytes.data() + written_, o.bytes.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      written_ += size_t(n);
      if (written_ < o.bytes.size()) continue;
      out_bytes_ -= o.bytes.size();
      if (o.set) {
        ++sent_;
        --out_sets_;
        if (o.set->late) ++late_sent_;
      }
      out_.pop_front();
      written_ = 0;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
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
