// How the panel's server listens and whom it lets in.
#pragma once

#include <string>

namespace panel::serve {

inline constexpr int DefaultPort = 8700;
inline constexpr int DefaultMaxDevices = 32;
inline constexpr int MaxMaxDevices = 256;

struct ServeOptions {
  bool on = false;                    // run --serve was given
  int port = DefaultPort;             // 0: one the kernel chooses (printed)
  std::string address = "127.0.0.1";  // the address listened on; 0.0.0.0: every IPv4 address of the machine
  std::string token;                  // the access token; empty: made at start when one is needed
  int max_devices = DefaultMaxDevices;
};

// Whether the server at this address asks for a token: every address but the loopback's.
bool needs_token(const std::string& address);

// The first problem of the options; "" when there is none.
std::string serve_options_problem(const ServeOptions& o);

}  // namespace panel::serve
