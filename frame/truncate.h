// The one conversion from a host value to a whole number. A bare cast of a
// NaN or of a double outside the 32-bit range is undefined behaviour, so every
// callback that shows a value as a whole number goes through this helper.
#pragma once

#include <cstdint>

namespace frame {

// Truncates toward zero. NaN gives 0; values beyond the 32-bit range
// (infinities included) saturate at INT32_MAX or INT32_MIN.
constexpr int32_t truncate_i32(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace frame
