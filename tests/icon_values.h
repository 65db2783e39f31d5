// Values for an icon that shows its variable as it is, with no conversion:
// it shows the state whose index equals the value exactly, and nothing for
// a value that equals no index. Whole numbers beyond 32 bits are not taken
// to their low bits (2^32 + 1 is no 1), fractions are not truncated (1.5 is
// no 1), and what is not a finite number equals nothing.
#pragma once

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace panel::test {

struct AsIsIconValue {
  const char* name;
  double value;
  int index;  // the state index the value equals, or -1 when it equals none
};

inline const std::vector<AsIsIconValue>& as_is_icon_values() {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  static const std::vector<AsIsIconValue> values = {
      {"zero", 0, 0},
      {"minus_zero", -0.0, 0},
      {"one", 1, 1},
      {"two", 2, 2},
      {"minus_one", -1, -1},
      {"half", 0.5, -1},
      {"one_and_a_half", 1.5, -1},
      {"just_below_one", 0.99, -1},
      {"a_hair_above_one", 1.0000000000000002, -1},
      {"a_hair_below_two", 1.9999999999999998, -1},
      {"minus_a_half", -0.5, -1},
      {"two_pow_31_less_one", 2147483647.0, -1},
      {"two_pow_31", 2147483648.0, -1},
      {"two_pow_31_and_one", 2147483649.0, -1},
      {"minus_two_pow_31", -2147483648.0, -1},
      {"two_pow_32_less_one", 4294967295.0, -1},
      {"two_pow_32", 4294967296.0, -1},
      {"two_pow_32_and_one", 4294967297.0, -1},
      {"minus_two_pow_32_and_one", -4294967295.0, -1},
      {"two_pow_53", 9007199254740992.0, -1},
      {"two_pow_53_and_two", 9007199254740994.0, -1},
      {"huge", 1e300, -1},
      {"infinity", Inf, -1},
      {"minus_infinity", -Inf, -1},
      {"nan", std::numeric_limits<double>::quiet_NaN(), -1},
  };
  return values;
}

inline void PrintTo(const AsIsIconValue& v, std::ostream* os) { *os << v.name; }

// The state an icon of `state_count` states shows for the value: its index
// when below the count, else none (-1).
inline int as_is_state(const AsIsIconValue& v, int state_count) { return v.index < state_count ? v.index : -1; }

inline std::string as_is_name(const testing::TestParamInfo<AsIsIconValue>& info) { return info.param.name; }

}  // namespace panel::test
