// What a browser sends the panel: short text messages, one per WebSocket
// message, checked before anything acts on them. A device's pointer is in
// panel pixels of its view, from the view's top-left.
//
//   down X Y     the pointer pressed at (X, Y): a tap, or a finger held on a knob
//   up           the pointer released
//   tip X Y      what the part at (X, Y) is (a long press): answered with its tooltip
//   ack V        the picture of version V is drawn: the next may come
//
// X and Y are decimal numbers (at most 12 characters each); V a whole
// number below 2^53. Anything else, a number that is not finite, a point
// outside the view, or a message longer than MaxDeviceMessage bytes is
// dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace panel::serve {

inline constexpr size_t MaxDeviceMessage = 64;

struct DeviceMessage {
  enum class Kind { Down, Up, Tip, Ack };
  Kind kind = Kind::Up;
  double x = 0, y = 0;  // Down, Tip
  uint64_t version = 0;  // Ack
};

// The message, or nothing when it is not one of the above or its point lies
// outside a view of view_width x view_height panel pixels.
std::optional<DeviceMessage> parse_device_message(std::string_view text, double view_width, double view_height);

// Lets through at most `rate` messages a second on average, `burst` at once.
class MessageBudget {
 public:
  MessageBudget(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
  // Whether a message arriving at `now_s` (a steady clock) may be taken.
  bool take(double now_s);

 private:
  double rate_, burst_, tokens_;
  double last_s_ = -1;
};

}  // namespace panel::serve
