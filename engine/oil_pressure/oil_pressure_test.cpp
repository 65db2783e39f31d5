// The oil pressure dial through its module file: the shared dial pattern with
// needles L and R on tokens 562 and 572, OilPressureCallback's conversion
// from pounds per square foot to the low 8 bits of whole pounds per square
// inch, the angles the scale gives, and the dial's failure key.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "tests/engine_dial_testing.h"

namespace {

using namespace engine_dial::test;
using namespace frame;

const DialExpectation Oil = {
    .module = "oil_pressure",
    .gauge = "DualOilPressure",
    .width_mm = 68,
    .background = {68, 70},
    .face = {68, 70},
    .centre = {33, 34},
    .scale = {{0, {38, 68}}, {30, {37, 67}}, {70, {5, 50}}},
    .zeroed_by = {failure_key::PowerLost},
    .needles = {{token::OilPressureLeft, true}, {token::OilPressureRight, true}},
    .help_id = help_id::OilPressure,
};

constexpr int NeedleL = FirstNeedleEl, NeedleR = SecondNeedleEl;

TEST(OilPressure, DeclaresTheDial) { expect_declared_dial(Oil); }
TEST(OilPressure, OnlyGivesATooltip) { expect_tooltip_only(Oil); }
TEST(OilPressure, TurnsSixDegreesASecond) { expect_turning_rate(Oil, 35 * 144, 65 * 144); }
TEST(OilPressure, KeepsBothNeedlesDefinedUnderHostileValues) { expect_defined_under_hostile_values(Oil); }
TEST(OilPressure, Bitmaps) { expect_bitmaps(Oil); }

TEST(OilPressure, BothNeedlesFallToZeroUnderKey20Only) {
  expect_failure_keys(Oil, {set_action(token::OilPressureLeft, 6336), set_action(token::OilPressureRight, 8640)},
                      {44, 60});
}

struct ConversionCase {
  const char* what;
  double psf;
  double psi;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.psf << " lb/ft2"; }

class OilConversion : public testing::TestWithParam<ConversionCase> {};

// Each needle converts its own variable; the other needle's is set elsewhere.
TEST_P(OilConversion, WholePoundsPerSquareInchInTheLowEightBits) {
  const ConversionCase& c = GetParam();
  const json left = probe(Oil.module, {set_action(token::OilPressureLeft, c.psf),
                                       set_action(token::OilPressureRight, 4320), "update"});
  EXPECT_DOUBLE_EQ(value_of(left, NeedleL), c.psi);
  EXPECT_DOUBLE_EQ(value_of(left, NeedleR), 30);
  const json right = probe(Oil.module, {set_action(token::OilPressureLeft, 4320),
                                        set_action(token::OilPressureRight, c.psf), "update"});
  EXPECT_DOUBLE_EQ(value_of(right, NeedleL), 30);
  EXPECT_DOUBLE_EQ(value_of(right, NeedleR), c.psi);
}

constexpr double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, OilConversion,
    testing::Values(ConversionCase{"sixty", 8640, 60}, ConversionCase{"just_below_one", 143.9, 0},
                    ConversionCase{"one", 144, 1}, ConversionCase{"sixty_truncated", 8711, 60},
                    ConversionCase{"highest_byte", 36720, 255}, ConversionCase{"wraps_at_256", 36864, 0},
                    ConversionCase{"256_truncated_wraps", 37000, 0}, ConversionCase{"small_negative", -100, 0},
                    ConversionCase{"minus_one_wraps_to_255", -144, 255}, ConversionCase{"minus_256", -36864, 0},
                    ConversionCase{"wraps_to_four", 37500, 4}, ConversionCase{"zero", 0, 0},
                    // However large the whole number, its low 8 bits remain: each side
                    // of 2^31, 2^32 and 2^53 pounds per square inch.
                    ConversionCase{"psi_2p31_less_one", 2147483647.0 * 144, 255},
                    ConversionCase{"psi_2p31", 2147483648.0 * 144, 0},
                    ConversionCase{"psi_2p31_and_one", 2147483649.0 * 144, 1},
                    ConversionCase{"psi_minus_2p31", -2147483648.0 * 144, 0},
                    ConversionCase{"psi_minus_2p31_less_one", -2147483649.0 * 144, 255},
                    ConversionCase{"psi_2p32_less_one", 4294967295.0 * 144, 255},
                    ConversionCase{"psi_2p32", 4294967296.0 * 144, 0},
                    ConversionCase{"psi_2p32_and_one", 4294967297.0 * 144, 1},
                    ConversionCase{"psi_2p32_and_sixty", 4294967356.0 * 144, 60},
                    ConversionCase{"psi_minus_2p32_less_one", -4294967297.0 * 144, 255},
                    // 6944444444.4 psi: 6944444444 is 28 modulo 256; -6944444444 is 228.
                    ConversionCase{"1e12_psf", 1e12, 28}, ConversionCase{"minus_1e12_psf", -1e12, 228},
                    ConversionCase{"psi_2p53", 9007199254740992.0 * 144, 0},
                    ConversionCase{"psi_2p53_and_1024", 9007199254742016.0 * 144, 0},
                    // Every double from 2^53 on is even, from 2^60 on a multiple of 256.
                    ConversionCase{"huge", 1e300, 0},
                    // Not a finite number: no whole number, shown as 0.
                    ConversionCase{"infinity", Inf, 0}, ConversionCase{"minus_infinity", -Inf, 0},
                    ConversionCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.what); });

struct AngleCase {
  const char* what;
  double psi;
  double angle_deg;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.psi << " psi"; }

class OilAngle : public testing::TestWithParam<AngleCase> {};

TEST_P(OilAngle, BothNeedlesPointWhereTheScaleSays) {
  const AngleCase& c = GetParam();
  const json r = probe(Oil.module, {set_action(token::OilPressureLeft, c.psi * 144),
                                    set_action(token::OilPressureRight, c.psi * 144), "update"});
  for (int el : {NeedleL, NeedleR}) {
    EXPECT_LT(angle_diff(angle_of(r, el), c.angle_deg), 0.01) << "element " << el << ": " << angle_of(r, el);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OilAngle,
    testing::Values(AngleCase{"zero", 0, 171.63}, AngleCase{"fifteen_next_to_zero", 15, 172.36},
                    AngleCase{"thirty", 30, 173.09}, AngleCase{"forty", 40, 189.88},
                    AngleCase{"sixty", 60, 223.46}, AngleCase{"seventy", 70, 240.26},
                    // Above 70 the needles stand at 70.
                    AngleCase{"above_the_scale", 120, 240.26}, AngleCase{"wrapped_255", 255, 240.26}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.what); });

// Ticks and numerals in tens from 30 to 70 (0 shares the bottom with 30),
// the green arc from 40 to 65, red marks at 30 and 70.
TEST(OilPressure, FaceMarksStandWhereTheNeedlePoints) {
  std::vector<Mark> marks;
  for (int psi : {0, 40, 50, 60, 70}) marks.push_back({Mark::Tick, double(psi)});
  for (int psi : {0, 40, 50, 60, 70}) marks.push_back({Mark::Numeral, double(psi)});
  for (double psi : {42.0, 52.0, 63.0}) marks.push_back({Mark::GreenArc, psi});
  for (double psi : {30.0, 70.0}) marks.push_back({Mark::RedMark, psi});
  expect_face_marks(Oil, marks);
}

// Each needle rises with its own engine's start; both stand near 43 psi at
// idle and 61 at take-off power.
TEST(OilPressure, MovesThroughTheDemonstrationFlight) {
  expect_flight_moments(Oil, {
      {"cold and dark", 5, {{0, 0}, {0, 0}}},
      {"left engine starting", 24, {{20, 40}, {0, 0}}},
      {"left engine spooling up", 28, {{30, 45}, {0, 0}}},
      {"right engine starting", 39, {{40, 46}, {20, 40}}},
      {"both idling", 62, {{40, 46}, {40, 46}}},
      {"take-off power", 100, {{58, 65}, {58, 65}}},
      {"climb", 130, {{58, 65}, {58, 65}}},
      {"fuel flow sensing failed", 217, {{45, 58}, {45, 58}}},
      {"shut down", 540, {{0, 0}, {0, 0}}},
  });
}

}  // namespace
