// The FlightGear line parser on arbitrary bytes as one UDP packet of the
// generic protocol, against the shipped mapping.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/flightgear/line_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel::flightgear::parse_flightgear_packet(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
