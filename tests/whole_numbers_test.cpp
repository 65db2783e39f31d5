// The frame's conversions of a host value to a whole number, and the host's
// integer-typed variables, which keep a number's low 32 bits: each side of
// 2^31, 2^32 and 2^53, far beyond them, and the values that are not finite.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "frame/tokens.h"
#include "frame/truncate.h"
#include "host/aircraft/variables.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The helpers are constant expressions, so a module may use them in its declarations.
static_assert(frame::low_8_bits(-1.0) == 255);
// 2^32 is one more than 32 bits can hold, so its low 32 bits are all zero.
static_assert(frame::low_32_bits(4294967296.0) == 0);
// 2^31 has only the top of the 32 bits set, which a signed reading takes as the lowest value,
// INT32_MIN.
static_assert(frame::wrap_i32(2147483648.0) == INT32_MIN);
// Clamping keeps the direction of an infinity and stops at the bound, where the wrapping
// conversions below turn it into 0.
static_assert(frame::clamp_whole(Inf, -99, 999) == 999);
static_assert(frame::low_32_bits(Inf) == 0 && frame::low_32_bits(-Inf) == 0 && frame::low_32_bits(NaN) == 0);

// One row of the table: `value` goes in, the other numbers are what each conversion must give.
// `whole` is a double because rows such as 2^84 fit no integer type. The low fields are cut from
// the same whole number, and `wrapped` is `low32` read as signed: -2.9 gives -2, then 4294967294,
// 65534, 254 and -2 again.
struct Conversion {
  const char* name;
  double value;
  double whole;
  uint32_t low32;
  uint16_t low16;
  uint8_t low8;
  int32_t wrapped;
};
// GoogleTest finds this by argument type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class Conversions : public testing::TestWithParam<Conversion> {};

// The checks are EXPECT, not ASSERT, so a failing row shows all the conversions that went wrong at
// once.
TEST_P(Conversions, TakeTheWholeNumberTowardZeroThenItsLowBits) {
  const Conversion& c = GetParam();
  // Compared with ==, under which -0.0 equals 0, so the rows for -0.0 and -0.5 do not check the
  // sign of a zero. NaN equals nothing, so the NaN row passes only if a real 0 comes back.
  EXPECT_EQ(frame::whole_number(c.value), c.whole);
  EXPECT_EQ(frame::low_32_bits(c.value), c.low32);
  EXPECT_EQ(frame::low_16_bits(c.value), c.low16);
  EXPECT_EQ(frame::low_8_bits(c.value), c.low8);
  EXPECT_EQ(frame::wrap_i32(c.value), c.wrapped);
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores. A row worked through: 1e12 / 144 is 6944444444.4, whole 6944444444; less 2^32 that
// leaves 2649477148, which is over 2^31 and so wraps to -1645490148. Above 2^53 neighbouring
// doubles are 2 apart, hence a row for 2^53 and two but none for 2^53 and one.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    testing::Values(
        Conversion{"zero", 0, 0, 0, 0, 0, 0}, Conversion{"minus_zero", -0.0, 0, 0, 0, 0, 0},
        Conversion{"two_point_nine", 2.9, 2, 2, 2, 2, 2},
        Conversion{"minus_two_point_nine", -2.9, -2, 4294967294u, 65534, 254, -2},
        Conversion{"minus_a_half", -0.5, 0, 0, 0, 0, 0},
        Conversion{"minus_one", -1, -1, 4294967295u, 65535, 255, -1},
        Conversion{"two_pow_16_and_three", 65539, 65539, 65539, 3, 3, 65539},
        Conversion{"two_pow_31_less_one", 2147483647, 2147483647, 2147483647u, 65535, 255, INT32_MAX},
        Conversion{"two_pow_31", 2147483648.0, 2147483648.0, 2147483648u, 0, 0, INT32_MIN},
        Conversion{"two_pow_31_and_a_half", 2147483648.5, 2147483648.0, 2147483648u, 0, 0, INT32_MIN},
        Conversion{"two_pow_31_and_one", 2147483649.0, 2147483649.0, 2147483649u, 1, 1, INT32_MIN + 1},
        Conversion{"minus_two_pow_31", -2147483648.0, -2147483648.0, 2147483648u, 0, 0, INT32_MIN},
        Conversion{"minus_two_pow_31_less_one", -2147483649.0, -2147483649.0, 2147483647u, 65535, 255, INT32_MAX},
        Conversion{"two_pow_32_less_one", 4294967295.0, 4294967295.0, 4294967295u, 65535, 255, -1},
        Conversion{"two_pow_32", 4294967296.0, 4294967296.0, 0, 0, 0, 0},
        Conversion{"two_pow_32_and_a_tenth", 4294967296.1, 4294967296.0, 0, 0, 0, 0},
        Conversion{"two_pow_32_and_one", 4294967297.0, 4294967297.0, 1, 1, 1, 1},
        Conversion{"minus_two_pow_32", -4294967296.0, -4294967296.0, 0, 0, 0, 0},
        Conversion{"minus_two_pow_32_less_one", -4294967297.0, -4294967297.0, 4294967295u, 65535, 255, -1},
        Conversion{"oil_pressure_of_1e12_psf", 1e12 / 144, 6944444444.0, 2649477148u, 53276, 28, -1645490148},
        Conversion{"two_pow_53_less_one", 9007199254740991.0, 9007199254740991.0, 4294967295u, 65535, 255, -1},
        Conversion{"two_pow_53", 9007199254740992.0, 9007199254740992.0, 0, 0, 0, 0},
        Conversion{"two_pow_53_and_two", 9007199254740994.0, 9007199254740994.0, 2, 2, 2, 2},
        Conversion{"minus_two_pow_53_less_two", -9007199254740994.0, -9007199254740994.0, 4294967294u, 65534, 254, -2},
        // 2^63 + 2^12 and 2^84 + 2^33 + 2^32: beyond any 64-bit integer, still exact.
        Conversion{"beyond_64_bits", 9223372036854779904.0, 9223372036854779904.0, 4096, 4096, 0, 4096},
        Conversion{"two_pow_84_and_more", 19342813113834079680200704.0, 19342813113834079680200704.0, 0, 0, 0, 0},
        Conversion{"largest_finite", std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0, 0, 0, 0},
        Conversion{"smallest_subnormal", std::numeric_limits<double>::denorm_min(), 0, 0, 0, 0, 0},
        // Not a finite number: no whole number, 0 in every wrapping conversion.
        Conversion{"infinity", Inf, 0, 0, 0, 0, 0}, Conversion{"minus_infinity", -Inf, 0, 0, 0, 0, 0},
        Conversion{"nan", NaN, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

TEST(WholeNumbers, ClampedTheyStandAtTheBoundTheyPassAndNaNCountsAsZero) {
  // With bounds of -99 and 999, 28.9 loses its fraction and gives 28, while 4294967296.0 stops at
  // 999 rather than wrapping to 0 as the low-bits conversions do.
  struct Case {
    double value;
    int32_t held;
  } cases[] = {{28.9, 28},     {-0.7, 0},  {-99, -99},  {-99.5, -99}, {-100, -99},     {999.9, 999},
               {1000, 999},    {4294967296.0, 999},    {-4294967296.0, -99},          {1e300, 999},
               {Inf, 999},     {-Inf, -99}, {NaN, 0}};
  for (const Case& c : cases) EXPECT_EQ(frame::clamp_whole(c.value, -99, 999), c.held) << c.value;
  EXPECT_EQ(frame::clamp_whole(NaN, 5, 9), 5) << "0 held to the bounds";
  // Half a unit beyond either end of int32_t still gives that end, so the widest possible bounds
  // must not overflow.
  EXPECT_EQ(frame::clamp_whole(2147483647.5, INT32_MIN, INT32_MAX), INT32_MAX);
  EXPECT_EQ(frame::clamp_whole(-2147483648.5, INT32_MIN, INT32_MAX), INT32_MIN);
}

// An integer-typed token set from a number keeps the whole number's low 32
// bits, and a number token read as one likewise.
TEST(WholeNumbers, IntegerTypedVariablesKeepTheLow32Bits) {
  // 2^32 + 0x1850 keeps 0x1850, since 2^32 lies wholly above the bits kept. -4294967297 is -1 less
  // a whole 2^32, so it reads as 4294967295, like -1. 1e300 is a multiple of 2^32 and gives 0.
  struct Case {
    double value;
    uint32_t raw;
  } cases[] = {{0x1850, 0x1850},     {-1, 4294967295u},       {2147483648.0, 2147483648u}, {4294967295.0, 4294967295u},
               {4294967296.0, 0},    {4294967296.0 + 0x1850, 0x1850}, {-4294967297.0, 4294967295u},
               {9007199254740994.0, 2}, {1e300, 0}, {Inf, 0}, {-Inf, 0}, {NaN, 0}};
  for (const Case& c : cases) {
    // A fresh store for each case, so that a value left by the case before cannot make a check
    // pass.
    panel::VariableStore store;
    // Declared before it is set, so the conversion under test is the one made for an integer-typed
    // variable. Altitude below is left undeclared, to take the other way to the same bits.
    store.declare(frame::token::ComFrequency, panel::VarType::Integer);
    store.set(frame::token::ComFrequency, c.value);
    EXPECT_EQ(store.raw(frame::token::ComFrequency), c.raw) << c.value;
    store.set(frame::token::Altitude, c.value);
    EXPECT_EQ(store.raw(frame::token::Altitude), c.raw) << "a number token read raw: " << c.value;
  }
}

}  // namespace
