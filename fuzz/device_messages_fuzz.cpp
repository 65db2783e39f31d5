// A browser's messages to the panel (host/serve/device_message.h): whatever
// bytes arrive, a message taken names a point inside the view, finite, and
// nothing else is taken. The first two bytes pick the view's size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/serve/device_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const double width = 1 + data[0] * 7.5, height = 1 + data[1] * 3.25;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto m = panel::serve::parse_device_message(text, width, height);
  if (!m) return 0;
  using Kind = panel::serve::DeviceMessage::Kind;
  if (text.size() > panel::serve::MaxDeviceMessage) std::abort();
  if (m->kind == Kind::Down || m->kind == Kind::Tip) {
    if (!std::isfinite(m->x) || !std::isfinite(m->y)) std::abort();
    if (!(m->x >= 0 && m->x < width && m->y >= 0 && m->y < height)) std::abort();
  }
  if (m->kind == Kind::Ack && m->version >= (uint64_t(1) << 53)) std::abort();
  if (m->kind == Kind::Up && text != "up") std::abort();
  return 0;
}
