#include "udp_reader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "line_parser.h"

namespace panel::flightgear {

namespace {
// A datagram longer than this is cut to it; its line then reads as long.
constexpr size_t MaxDatagram = 65536;
}  // namespace

UdpReader::UdpReader(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
    throw LinkError(address + ":" + std::to_string(port) + ": not an IPv4 address and port");
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw LinkError(std::string("cannot open a UDP socket: ") + std::strerror(errno));
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    const int e = errno;
    close(fd_);
    throw LinkError(address + ":" + std::to_string(port) + ": cannot listen (" + std::strerror(e) + ")");
  }
  socklen_t len = sizeof a;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

UdpReader::~UdpReader() {
  if (fd_ >= 0) close(fd_);
}

int UdpReader::drain(const std::function<void(std::string_view)>& on_packet, int max_packets) {
  // On the heap: a thread's static storage stays small (see module_copy.cpp).
  static thread_local std::vector<char> buffer_space(MaxDatagram);
  char* buffer = buffer_space.data();
  int n = 0;
  for (; n < max_packets; ++n) {
    const ssize_t got = recv(fd_, buffer, buffer_space.size(), 0);
    if (got < 0) break;  // nothing more waiting (or an error the next call meets again)
    on_packet(std::string_view(buffer, size_t(got)));
  }
  return n;
}

bool read_flightgear_datagram(std::string_view data) {
  if (data.size() > MaxDatagram) data = data.substr(0, MaxDatagram);
  parse_flightgear_packet(data);
  return true;
}

}  // namespace panel::flightgear
