// The generic-protocol file FlightGear reads from its Protocol folder,
// written from the mapping, and the fgfs options that go with it.
#pragma once

#include <string>

#include "mapping.h"

namespace panel::flightgear {

// The XML of the protocol file: an <output> with the mapping's signature and
// then one chunk per property of the mapping, in line order, tab-separated,
// one line per packet.
std::string protocol_xml(const Mapping& mapping);

// The fgfs options that stream the lines to `udp_port` on `address` at the
// mapping's rate and open the property server on `telnet_port`.
std::string fgfs_options(const Mapping& mapping, const std::string& address, int udp_port, int telnet_port);

// The panel's options that go with that protocol file: the same mapping,
// profile, address and ports.
std::string panel_options(const std::string& mapping_path, const std::string& aircraft, const std::string& address, int udp_port,
                          int telnet_port);

}  // namespace panel::flightgear
