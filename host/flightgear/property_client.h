// A client of FlightGear's property server (its telnet interface): `set PATH
// VALUE` lines for the panel's clicks, and a `get` of every mapped property
// on each connection to learn which ones the flown aircraft really has (a
// property FlightGear only made for the protocol has the type "none"). A
// simulator that is still starting makes some of its properties later: those
// it did not have are asked again every few seconds.
// It never blocks: the connection is made, written and read a step at a
// time, and is made again a second after it broke, so the panel carries on
// when the simulator restarts.
// Nothing it holds grows without bound: at most MaxQueued sets wait, a newer
// set of a property already waiting replaces the older one in its place, and
// a set of another property that finds the queue full is dropped and
// counted. Sets leave the queue only as the socket takes them (at most
// MaxUnsentBytes handed over and not yet taken), and "sent" counts the sets
// the socket took whole. What happens to a click the user should know of (it
// waits for the server, it went out late, it was dropped) is told as a notice.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace panel::flightgear {

class PropertyClient {
 public:
  // `clock` gives seconds of real time.
  PropertyClient(std::string address, int port, std::function<double()> clock);
  ~PropertyClient();
  PropertyClient(const PropertyClient&) = delete;
  PropertyClient& operator=(const PropertyClient&) = delete;

  // The properties asked about on every connection.
  void ask_types(std::vector<std::string> paths) { queries_ = std::move(paths); }
  // Queues a `set`; a line that could not be sent within SetLifetime_s is dropped.
  void set(const std::string& path, const std::string& value);
  // What the user should be told about the clicks since the last call, a
  // line each, at most MaxNotices of them.
  std::vector<std::string> take_notices();
  // Connects or reconnects, sends what is queued and reads what came back.
  void poll();

  bool connected() const { return state_ == State::Connected; }
  int port() const { return port_; }
  const std::string& address() const { return address_; }
  uint64_t connections() const { return connections_; }
  uint64_t sets_sent() const { return sent_; }
  uint64_t sets_dropped() const { return dropped_; }
  // Sets that a newer set of the same property replaced before they went out.
  uint64_t sets_replaced() const { return replaced_; }
  size_t sets_waiting() const;
  // The type FlightGear gave each asked property, as the latest connection
  // answered; kept while the simulator is away, so its tokens stay sorted.
  const std::map<std::string, std::string>& types() const { return types_; }
  bool types_known() const { return types_known_; }

  static constexpr double RetryAfter_s = 1.0;
  static constexpr double AskAgainEvery_s = 5.0;
  static constexpr double SetLifetime_s = 5.0;
  static constexpr size_t MaxQueued = 256;
  static constexpr size_t MaxUnsentBytes = 16384;
  static constexpr size_t MaxNotices = 8;

 private:
  enum class State { Idle, Connecting, Connected };
  void start_connect();
  void drop_connection();
  bool write_out();
  void fill_out();
  void notice(std::string text);
  void read_in();
  void answer(const std::string& line);

  std::string address_;
  int port_;
  std::function<double()> clock_;
  int fd_ = -1;
  State state_ = State::Idle;
  double next_try_s_ = 0;
  double next_ask_s_ = 0;  // when the properties the simulator lacked are asked again
  std::vector<std::string> queries_;
  std::deque<std::string> pending_;  // questions sent and not yet answered, in the order asked
  struct Queued {
    std::string path, value;
    double at_s;       // when the latest value was set
    bool late = false; // it was set while the server was away
  };
  std::deque<Queued> queue_;
  // What is handed to the socket in order: questions, and sets taken off the
  // queue; the front may be written in part.
  struct Outgoing {
    std::string bytes;
    std::optional<Queued> set;
  };
  std::deque<Outgoing> out_;
  size_t out_bytes_ = 0, out_sets_ = 0;
  size_t written_ = 0;  // bytes of out_.front() the socket took
  std::string in_;
  std::vector<std::string> notices_;
  uint64_t told_dropped_ = 0;  // drops already told
  double next_drop_notice_s_ = 0;
  std::map<std::string, std::string> types_;
  bool types_known_ = false;
  uint64_t connections_ = 0, sent_ = 0, dropped_ = 0, replaced_ = 0, late_sent_ = 0;
};

}  // namespace panel::flightgear
