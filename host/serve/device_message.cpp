/*
 * Parses a device's text into a DeviceMessage and paces how many are taken. The parser peels words
 * off the front of one shrinking view, lets the first choose the branch, and refuses text left
 * over. The budget is separate and carries its balance from call to call.
 */
#include "device_message.h"

#include <charconv>
#include <cmath>

namespace panel::serve {

namespace {

// Splits off the next word; words are separated by single spaces.
std::string_view next_word(std::string_view& rest) {
  const size_t space = rest.find(' ');
  // With no space left, npos takes the whole remainder; a doubled space yields an empty word.
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

std::optional<double> coordinate(std::string_view word) {
  if (word.empty() || word.size() > 12) return std::nullopt;
  // Keeps out "inf" and "nan", which from_chars would accept.
  for (char c : word)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // "1.2.3" stops at the second point, so end falls short and it is refused.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<DeviceMessage> parse_device_message(std::string_view text, double view_width, double view_height) {
  if (text.size() > MaxDeviceMessage) return std::nullopt;
  std::string_view rest = text;
  const std::string_view verb = next_word(rest);
  DeviceMessage m;
  if (verb == "up") {
    // "up " also leaves rest empty; only the length turns it away.
    if (!rest.empty() || text.size() != 2) return std::nullopt;
    m.kind = DeviceMessage::Kind::Up;
    return m;
  }
  if (verb == "ack") {
    const std::string_view word = next_word(rest);
    // Sixteen digits cannot overflow 64 bits.
    if (!rest.empty() || word.empty() || word.size() > 16) return std::nullopt;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v >= (uint64_t(1) << 53)) return std::nullopt;
    m.kind = DeviceMessage::Kind::Ack;
    m.version = v;
    return m;
  }
  if (verb != "down" && verb != "tip") return std::nullopt;
  const std::optional<double> x = coordinate(next_word(rest));
  const std::optional<double> y = coordinate(next_word(rest));
  if (!x || !y || !rest.empty()) return std::nullopt;
  if (!(*x >= 0 && *y >= 0 && *x < view_width && *y < view_height)) return std::nullopt;
  m.kind = verb == "down" ? DeviceMessage::Kind::Down : DeviceMessage::Kind::Tip;
  m.x = *x;
  m.y = *y;
  return m;
}

bool MessageBudget::take(double now_s) {
  // At rate 10, 0.05 s adds half a token; the first call, or a clock standing still, adds none.
  if (last_s_ >= 0 && now_s > last_s_) tokens_ = std::min(burst_, tokens_ + (now_s - last_s_) * rate_);
  last_s_ = now_s;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace panel::serve
