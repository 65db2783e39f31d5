/*
 * Brings packed BCD radio settings into range and steps them. A frequency is decoded to megahertz
 * and kilohertz, one part is changed, and the result is encoded again, so a bad starting value
 * lands on the band before the step applies. NDB and transponder steps skip that conversion: they
 * normalise the digits, then replace one nibble. No state is kept between calls.
 */
#include "radio_tuning.h"

#include <algorithm>

namespace panel::radio {

bool is_bcd(uint32_t bcd, int digits) {
  for (int k = 0; k < digits; ++k)
    if (digit(bcd, k) > 9) return false;
  // The test for 8 digits comes first because shifting a 32-bit value by 32 is undefined.
  return digits >= 8 || (bcd >> (4 * digits)) == 0;
}

uint32_t to_bcd(unsigned value, int digits) {
  uint32_t out = 0;
  for (int k = 0; k < digits; ++k, value /= 10) out |= uint32_t(value % 10) << (4 * k);
  return out;
}

namespace {

// A frequency as megahertz and kilohertz within the megahertz.
struct Tuned {
  unsigned mhz;
  unsigned khz;
};

unsigned channel_count(const Band& band) { return 1000 / band.spacing_khz; }

Tuned decode(uint32_t bcd, const Band& band) {
  // Nibbles above 9 are read as their value, so garbage lands somewhere on the band.
  unsigned mhz = 100 + digit(bcd, 3) * 10 + digit(bcd, 2);
  unsigned khz10 = digit(bcd, 1) * 10 + digit(bcd, 0);
  mhz = std::clamp(mhz, band.low_mhz, band.high_mhz);
  // Two digits hold the fraction to 10 kHz: .x2 stands for .x25, .x7 for .x75.
  unsigned channel = (khz10 * 10 + band.spacing_khz / 2) / band.spacing_khz;
  // A fraction of 99 on the com band rounds to (990 + 12) / 25 = 40, one past the last channel,
  // 39.
  channel = std::min(channel, channel_count(band) - 1);
  return {mhz, channel * band.spacing_khz};
}

// The last kilohertz digit is dropped: 136.975 becomes 3697, and decode rounds .97 back to .975.
uint32_t encode(Tuned t) { return to_bcd((t.mhz - 100) * 100 + t.khz / 10, 4); }

}  // namespace

uint32_t normalise(uint32_t bcd, const Band& band) { return encode(decode(bcd, band)); }

uint32_t step_whole(uint32_t bcd, const Band& band, int direction) {
  Tuned t = decode(bcd, band);
  if (direction > 0) t.mhz = t.mhz == band.high_mhz ? band.low_mhz : t.mhz + 1;
  else if (direction < 0) t.mhz = t.mhz == band.low_mhz ? band.high_mhz : t.mhz - 1;
  return encode(t);
}

uint32_t step_fraction(uint32_t bcd, const Band& band, int direction) {
  Tuned t = decode(bcd, band);
  const unsigned n = channel_count(band);
  unsigned channel = t.khz / band.spacing_khz;
  // Adding n - 1 steps down without going below zero in unsigned arithmetic: with 40 channels, 0
  // becomes 39.
  if (direction > 0) channel = (channel + 1) % n;
  else if (direction < 0) channel = (channel + n - 1) % n;
  t.khz = channel * band.spacing_khz;
  return encode(t);
}

uint32_t normalise_ndb(uint32_t bcd) {
  const unsigned hundreds = std::clamp(digit(bcd, 2), 1u, 9u);
  const unsigned tens = std::min(digit(bcd, 1), 9u);
  const unsigned units = std::min(digit(bcd, 0), 9u);
  return (hundreds << 8) | (tens << 4) | units;
}

uint32_t step_ndb_digit(uint32_t bcd, int digit_from_left) {
  uint32_t n = normalise_ndb(bcd);
  // Digits count from the left but nibbles from the right, so the hundreds, digit 0, are nibble 2.
  const int k = 2 - std::clamp(digit_from_left, 0, 2);
  unsigned d = digit(n, k) + 1;
  if (d > 9) d = k == 2 ? 1 : 0;  // there is no NDB below 100 kHz
  return (n & ~(0xFu << (4 * k))) | (d << (4 * k));
}

uint32_t normalise_transponder(uint32_t bcd) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) out |= uint32_t(std::min(digit(bcd, k), 7u)) << (4 * k);
  return out;
}

uint32_t step_transponder_digit(uint32_t bcd, int digit_from_left) {
  uint32_t n = normalise_transponder(bcd);
  const int k = 3 - std::clamp(digit_from_left, 0, 3);
  const unsigned d = (digit(n, k) + 1) % 8;
  return (n & ~(0xFu << (4 * k))) | (d << (4 * k));
}

}  // namespace panel::radio
