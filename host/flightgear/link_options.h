// Where the panel finds FlightGear and which mapping it reads: the options
// `run`, `render` and `probe` take alike (--flightgear [PORT],
// --flightgear-telnet-port, --flightgear-address, --flightgear-mapping,
// --flightgear-aircraft), in one place.
#pragma once

#include <string>

namespace panel::flightgear {

struct LinkOptions {
  std::string mapping;                 // empty: the shipped mapping
  std::string aircraft;                // the aircraft profile laid over it; empty: none
  std::string address = "127.0.0.1";   // where the lines are listened for and the property server is
  int udp_port = 0;                    // the lines' port; 0: the mapping's
  int telnet_port = 0;                 // the property server's port; 0: the mapping's
};

}  // namespace panel::flightgear
