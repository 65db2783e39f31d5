// The one home of the conversions from a host value (a 64-bit float) to a
// whole number. A bare cast of a NaN, an infinity or a double outside the
// target's range is undefined behaviour, so every callback and every host
// routine that takes a value as a whole number goes through these.
//
// Each conversion first takes the whole number toward zero (2.9 gives 2, -2.9
// gives -2), exactly, in floating point: every double of 2^52 or more is
// already whole. The low bits of that whole number are then its remainder
// modulo 2^8, 2^16 or 2^32 in two's complement, computed exactly for every
// finite value, however large (1e12 / 144 = 6944444444.4 keeps 28 in its low
// 8 bits; 2^32 keeps 0 in its low 32; -1 keeps 255, 65535, 4294967295).
//
// A value that is not a finite number has no whole number: NaN and both
// infinities count as 0 in every wrapping conversion. The clamping one
// (clamp_whole) is the exception: there an infinity stands beyond every bound
// and gives the bound it passes, and only NaN counts as 0.
#pragma once

#include <cstdint>
#include <limits>

namespace frame {

namespace truncation_detail {

inline constexpr double TwoPow52 = 4503599627370496.0;
inline constexpr double TwoPow32 = 4294967296.0;

// Comparisons only, so that it stays a constant expression for every value.
constexpr bool finite(double value) {
  return value <= std::numeric_limits<double>::max() && value >= -std::numeric_limits<double>::max();
}

// Toward zero, for a finite value: below 2^52 in magnitude through a 64-bit
// integer (always in range there), above it the value itself.
constexpr double whole_of_finite(double value) {
  if (value < TwoPow52 && value > -TwoPow52) return double(int64_t(value));
  return value;
}

}  // namespace truncation_detail

// The whole number toward zero, in floating point. NaN and the infinities
// give 0.
constexpr double whole_number(double value) {
  if (!truncation_detail::finite(value)) return 0.0;
  return truncation_detail::whole_of_finite(value);
}

// The whole number's low 32 bits, as an unsigned number: the whole number
// modulo 2^32 (a negative one counts as a very large one: -1 gives
// 4294967295). NaN and the infinities give 0.
constexpr uint32_t low_32_bits(double value) {
  using namespace truncation_detail;
  const double w = whole_number(value);
  // w - q * 2^32 with q = trunc(w / 2^32): each step is exact (a power of two
  // scales exactly, and the remainder is representable), and it lies strictly
  // between -2^32 and 2^32, so a 64-bit integer holds it; the conversion to
  // 32 unsigned bits is then the modulo.
  const double remainder = w - TwoPow32 * whole_of_finite(w / TwoPow32);
  return uint32_t(int64_t(remainder));
}

// The low 16 and 8 bits: the whole number modulo 2^16 and 2^8.
constexpr uint16_t low_16_bits(double value) { return uint16_t(low_32_bits(value)); }
constexpr uint8_t low_8_bits(double value) { return uint8_t(low_32_bits(value)); }

// The whole number as a signed 32-bit number: its low 32 bits read in two's
// complement, so that 2^31 gives -2^31 and 2^32 + 5 gives 5. NaN and the
// infinities give 0.
constexpr int32_t wrap_i32(double value) { return int32_t(low_32_bits(value)); }

// The whole number held to [lowest, highest]. NaN counts as 0 (then held);
// an infinity gives the bound it passes.
constexpr int32_t clamp_whole(double value, int32_t lowest, int32_t highest) {
  if (value != value) value = 0.0;
  if (value <= double(lowest)) return lowest;
  if (value >= double(highest)) return highest;
  return int32_t(value);  // strictly between two 32-bit bounds: in range
}

}  // namespace frame
