#include "bounded_log.h"

#include <algorithm>
#include <cstdio>

namespace panel {

namespace {

// Characters that print nothing yet move or hide what follows: zero-width
// marks, line and paragraph separators, the bidirectional overrides and
// isolates, the byte-order mark.
bool reorders_or_hides(uint32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
         cp == 0xFEFF;
}

// The length of the UTF-8 sequence at `s` and its code point; 0 when the
// bytes there are no valid sequence (overlong forms and surrogates included).
size_t utf8_sequence(std::string_view s, uint32_t& cp) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0F, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const unsigned char c = b(i);
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  return n;
}

}  // namespace

std::string printable(std::string_view text, size_t max_bytes) {
  static constexpr std::string_view Cut = "...";
  if (max_bytes < Cut.size()) max_bytes = Cut.size();
  std::string out;
  out.reserve(std::min(text.size(), max_bytes));
  char escaped[16];
  std::vector<size_t> ends;  // where each piece ends in `out`, to cut between pieces
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::string_view piece;
    size_t used = 1;
    if (c == '\n') {
      piece = "\\n";
    } else if (c == '\r') {
      piece = "\\r";
    } else if (c == '\t') {
      piece = "\\t";
    } else if (c == 0x1B) {
      piece = "\\e";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      piece = escaped;
    } else if (c < 0x80) {
      piece = text.substr(i, 1);
    } else {
      uint32_t cp = 0;
      used = utf8_sequence(text.substr(i), cp);
      if (used == 0) {
        used = 1;
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        piece = escaped;
      } else if (cp < 0xA0 || reorders_or_hides(cp)) {
        std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(cp));
        piece = escaped;
      } else {
        piece = text.substr(i, used);
      }
    }
    out += piece;
    ends.push_back(out.size());
    i += used;
    if (out.size() > max_bytes) {
      // Only whole pieces that leave room for the mark that something was cut.
      while (!ends.empty() && ends.back() + Cut.size() > max_bytes) ends.pop_back();
      out.resize(ends.empty() ? 0 : ends.back());
      out += Cut;
      return out;
    }
  }
  return out;
}

}  // namespace panel
