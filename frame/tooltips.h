// A module's own tooltip texts, by help id: a table in the module's source
// that the build carries in the module file as notes beside its bitmaps
// ("GAUGETIP" entries of an allocated note section, the help id in the type
// word, the text as the descriptor), so that the host reads them from the
// file without running any of the module's code. The host's own table
// still gives the texts of the ids the shipped gauges declare; a module's
// own text for an id comes first.
//
//   GAUGE_TOOLTIPS({0xAE01, "Cabin pressure"}, {0xAE02, "Push to test"});
//
// once, at namespace scope of one source file of the module. Texts are
// UTF-8 without control characters, at most TooltipMaxBytes bytes each;
// the host refuses a module whose notes hold anything else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace frame {

struct Tooltip {
  uint32_t help_id;  // the id a mouse area declares
  const char* text;  // what the host shows while the pointer rests on such an area
};

inline constexpr size_t TooltipMaxBytes = 256;
inline constexpr char TooltipNoteName[] = "GAUGETIP";

namespace tooltip_notes {

constexpr size_t padded(size_t n) { return (n + 3) & ~size_t(3); }
constexpr size_t length(const char* s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// The bytes of the notes for a table: each entry a note header (name size,
// descriptor size, type), the name with its terminator, the text, each
// padded to four bytes.
template <size_t N>
constexpr size_t bytes(const Tooltip (&table)[N]) {
  size_t total = 0;
  for (const Tooltip& t : table) total += 12 + padded(sizeof TooltipNoteName) + padded(length(t.text));
  return total;
}

template <size_t Bytes, size_t N>
constexpr std::array<unsigned char, Bytes> encode(const Tooltip (&table)[N]) {
  std::array<unsigned char, Bytes> out{};
  size_t at = 0;
  auto word = [&](uint32_t w) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<unsigned char>(w >> (8 * i));
  };
  for (const Tooltip& t : table) {
    const size_t text = length(t.text);
    word(uint32_t(sizeof TooltipNoteName));
    word(uint32_t(text));
    word(t.help_id);
    for (size_t i = 0; i < sizeof TooltipNoteName; ++i) out[at++] = static_cast<unsigned char>(TooltipNoteName[i]);
    at = padded(at);
    for (size_t i = 0; i < text; ++i) out[at++] = static_cast<unsigned char>(t.text[i]);
    at = padded(at);
  }
  return out;
}

}  // namespace tooltip_notes
}  // namespace frame

// The module's tooltip table, carried in its file's notes (little-endian
// note words, as the panel's platforms are).
#define GAUGE_TOOLTIPS(...)                                                                                  \
  namespace {                                                                                                \
  constexpr ::frame::Tooltip GaugeTooltipTable[] = {__VA_ARGS__};                                           \
  [[gnu::used, gnu::section(".note.gauge.tooltips"), gnu::aligned(4)]] constexpr auto GaugeTooltipNotes =     \
      ::frame::tooltip_notes::encode<::frame::tooltip_notes::bytes(GaugeTooltipTable)>(GaugeTooltipTable);  \
  }                                                                                                          \
  static_assert(true, "a semicolon after GAUGE_TOOLTIPS(...)")
