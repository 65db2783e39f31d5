// Tuning the radios: the frequencies and the transponder code are
// binary-coded decimal, one digit per nibble, and every step leaves valid BCD
// inside the radio's real band, whatever value it started from.
#pragma once

#include <cstdint>

namespace panel::radio {

// A VHF band as the radio panel shows it: "1" followed by four digits, two
// for the megahertz above 100 and two for the fraction.
struct Band {
  unsigned low_mhz, high_mhz;  // whole megahertz, both included
  unsigned spacing_khz;        // channel spacing
};
// 118.000 to 136.975 in 25 kHz channels; .x25 and .x75 show as .x2 and .x7.
inline constexpr Band ComBand{118, 136, 25};
// 108.00 to 117.95 in 50 kHz channels.
inline constexpr Band NavBand{108, 117, 50};

// Digit k (0 = lowest) of a BCD value, as its nibble.
constexpr unsigned digit(uint32_t bcd, int k) { return (bcd >> (4 * k)) & 0xF; }
// True when the lowest `digits` nibbles are 0 to 9 and nothing lies above them.
bool is_bcd(uint32_t bcd, int digits);
// `value` (0 to 10^digits - 1) as BCD.
uint32_t to_bcd(unsigned value, int digits);

// The frequency on the band: the megahertz brought to the nearest band edge,
// the fraction to the nearest channel.
uint32_t normalise(uint32_t bcd, const Band& band);
// One megahertz up (+1) or down (-1), wrapping from one band edge to the
// other; the fraction stays.
uint32_t step_whole(uint32_t bcd, const Band& band, int direction);
// One channel up or down, wrapping within the megahertz (no carry), as the
// inner knob of a real radio does.
uint32_t step_fraction(uint32_t bcd, const Band& band, int direction);

// NDB frequency, three digits 100 to 999 kHz: digit 0 is the hundreds
// (1 to 9), 1 the tens, 2 the units (0 to 9). Each steps up alone and wraps.
uint32_t normalise_ndb(uint32_t bcd);
uint32_t step_ndb_digit(uint32_t bcd, int digit_from_left);

// Transponder code, four octal digits; digit 0 is the leftmost. Each steps up
// alone and wraps from 7 to 0.
uint32_t normalise_transponder(uint32_t bcd);
uint32_t step_transponder_digit(uint32_t bcd, int digit_from_left);

}  // namespace panel::radio
