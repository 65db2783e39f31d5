// The FlightGear UDP reader's side on arbitrary bytes as one datagram, handed
// on as the reader hands a datagram to the panel.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/flightgear/udp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel::flightgear::read_flightgear_datagram(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
