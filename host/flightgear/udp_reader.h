// The socket FlightGear's lines arrive on: UDP, bound to the loopback
// address unless the user names another, read without blocking.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panel::flightgear {

class LinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UdpReader {
 public:
  // Binds address:port (an IPv4 address; port 0 picks a free one). Throws
  // LinkError naming the address when it cannot.
  UdpReader(const std::string& address, int port);
  ~UdpReader();
  UdpReader(const UdpReader&) = delete;
  UdpReader& operator=(const UdpReader&) = delete;

  int port() const { return port_; }
  // Hands every packet waiting to `on_packet`, at most `max_packets` of
  // them, without waiting for more. Returns how many it read.
  int drain(const std::function<void(std::string_view)>& on_packet, int max_packets = 256);

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Fuzz entry for the reader's side: the bytes of one datagram handed on as
// the reader hands them. Always true; ready for a libFuzzer target.
bool read_flightgear_datagram(std::string_view data);

}  // namespace panel::flightgear
