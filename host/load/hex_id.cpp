/*
 * Formats an id for messages: 255 gives 0xFF, -2 gives -2.
 */
#include "hex_id.h"

#include <cstdio>

namespace panel {

std::string hex_id(int64_t id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, id < 0 ? "%lld" : "0x%llX", static_cast<long long>(id));
  return buf;
}

}  // namespace panel
