// The radios' tuning rules: band edges, channel steps and digit wraps, and
// valid binary-coded decimal from whatever value a step starts from.
#include <set>

#include <gtest/gtest.h>

#include "host/aircraft/radio_tuning.h"

namespace panel::radio {
namespace {

// The hundred is not stored: 0x1850 has digits 1 and 8 on top, giving 100 + 10 + 8 = 118. Digit 0
// is the rightmost.
unsigned mhz(uint32_t bcd) { return 100 + digit(bcd, 3) * 10 + digit(bcd, 2); }
unsigned hundredths(uint32_t bcd) { return digit(bcd, 1) * 10 + digit(bcd, 0); }

// A 25 kHz channel shows as .00, .02, .05 or .07 in its last digit; a 50 kHz
// one as .x0 or .x5.
bool on_channel(uint32_t bcd, const Band& band) {
  const unsigned last = digit(bcd, 0);
  return band.spacing_khz == 25 ? (last == 0 || last == 2 || last == 5 || last == 7) : (last == 0 || last == 5);
}

// Checks for decimal digits first, because the megahertz worked out from a digit such as A would
// mean nothing. A failed ASSERT leaves only this helper, not the calling test, so the sweep goes
// on to its next value.
void expect_on_band(uint32_t bcd, const Band& band, uint32_t from) {
  ASSERT_TRUE(is_bcd(bcd, 4)) << std::hex << from << " -> " << bcd;
  ASSERT_GE(mhz(bcd), band.low_mhz) << std::hex << from << " -> " << bcd;
  ASSERT_LE(mhz(bcd), band.high_mhz) << std::hex << from << " -> " << bcd;
  ASSERT_TRUE(on_channel(bcd, band)) << std::hex << from << " -> " << bcd;
}

// Sweeps all 65536 four-digit patterns, including those with hex letters or far outside the band,
// so the step functions may be handed a variable holding any 16-bit value.
TEST(RadioTuning, EveryStepFromAnyValueLandsOnAChannelInTheBand) {
  for (const Band* band : {&ComBand, &NavBand}) {
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
      expect_on_band(normalise(u, *band), *band, u);
      for (int dir : {-1, 1}) {
        expect_on_band(step_whole(u, *band, dir), *band, u);
        expect_on_band(step_fraction(u, *band, dir), *band, u);
      }
    }
  }
}

// The lengths follow from the bands: 118 to 136 MHz is 19 whole steps and 108 to 117 is 10, while
// one megahertz holds 40 channels of 25 kHz or 20 of 50 kHz.
struct Cycle {
  const Band* band;
  uint32_t start;
  bool whole;
  unsigned length;  // steps until the value comes back
};

TEST(RadioTuning, StepsRunRoundTheWholeBandAndBack) {
  const Cycle cycles[] = {{&ComBand, 0x1850, true, 19}, {&ComBand, 0x1850, false, 40},
                          {&NavBand, 0x1090, true, 10}, {&NavBand, 0x1090, false, 20}};
  for (const Cycle& c : cycles) {
    for (int dir : {-1, 1}) {
      // Coming back to the start is not enough, since a shorter loop could do that too. As many
      // different values as steps shows that no channel was repeated or skipped.
      std::set<uint32_t> seen;
      uint32_t u = c.start;
      for (unsigned i = 0; i < c.length; ++i) {
        seen.insert(u);
        u = c.whole ? step_whole(u, *c.band, dir) : step_fraction(u, *c.band, dir);
        if (c.whole) EXPECT_EQ(hundredths(u), hundredths(c.start)) << "the fraction stays";
        else EXPECT_EQ(mhz(u), mhz(c.start)) << "no carry into the megahertz";
      }
      EXPECT_EQ(u, c.start);
      EXPECT_EQ(seen.size(), c.length);
    }
  }
}

TEST(RadioTuning, BandEdges) {
  struct EdgeCase {
    uint32_t from, to;
    const Band* band;
    bool whole;
    int dir;
  };
  // The corrections before a step, traced: 0x0850 is 108.50, which goes to 118.50 and then up to
  // 119.50. 0x1803 goes to the channel 0x1802 and then to 0x1805, and 0x1093 goes to 0x1095 and
  // then down to 0x1090.
  const EdgeCase cases[] = {
      {0x3697, 0x1897, &ComBand, true, +1},  {0x1800, 0x3600, &ComBand, true, -1},
      {0x3697, 0x3600, &ComBand, false, +1}, {0x3600, 0x3697, &ComBand, false, -1},
      {0x1795, 0x0895, &NavBand, true, +1},  {0x0800, 0x1700, &NavBand, true, -1},
      {0x1795, 0x1700, &NavBand, false, +1}, {0x0800, 0x0895, &NavBand, false, -1},
      // From outside the band: first to the nearest edge, then the step.
      {0x0850, 0x1950, &ComBand, true, +1},  {0x4050, 0x3550, &ComBand, true, -1},
      {0x1850, 0x1650, &NavBand, true, -1},
      // Off a channel: to the nearest one first.
      {0x1803, 0x1805, &ComBand, false, +1}, {0x1093, 0x1090, &NavBand, false, -1},
  };
  for (const EdgeCase& c : cases) {
    const uint32_t got = c.whole ? step_whole(c.from, *c.band, c.dir) : step_fraction(c.from, *c.band, c.dir);
    EXPECT_EQ(got, c.to) << std::hex << c.from;
  }
}

TEST(RadioTuning, NdbDigitsStepAloneAndStayValid) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    for (int d = 0; d < 3; ++d) {
      // The two digit numberings run opposite ways: step_ndb_digit counts from the left, so 0 is
      // the hundreds, while digit() counts from the right, so the hundreds are digit 2.
      const uint32_t n = step_ndb_digit(u, d);
      ASSERT_TRUE(is_bcd(n, 3)) << std::hex << u;
      ASSERT_GE(digit(n, 2), 1u) << std::hex << u;
    }
  }
  struct DigitCase {
    uint32_t from;
    int digit;
    uint32_t to;
  };
  // The last case starts with a fourth digit, which is dropped: 0x1234 becomes 0x0234 and its
  // units step to 5.
  for (const DigitCase& c : {DigitCase{0x0344, 0, 0x0444}, DigitCase{0x0944, 0, 0x0144}, DigitCase{0x0394, 1, 0x0304},
                             DigitCase{0x0349, 2, 0x0340}, DigitCase{0x1234, 2, 0x0235}})
    EXPECT_EQ(step_ndb_digit(c.from, c.digit), c.to) << std::hex << c.from;
  uint32_t u = 0x0344;
  // Nine steps close the circle because the hundreds skip 0; the tens below need ten.
  for (int i = 0; i < 9; ++i) u = step_ndb_digit(u, 0);
  EXPECT_EQ(u, 0x0344u) << "the hundreds run 1 to 9";
  for (int i = 0; i < 10; ++i) u = step_ndb_digit(u, 1);
  EXPECT_EQ(u, 0x0344u) << "the tens run 0 to 9";
}

TEST(RadioTuning, TransponderDigitsAreOctal) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    for (int d = 0; d < 4; ++d) {
      const uint32_t n = step_transponder_digit(u, d);
      ASSERT_TRUE(is_bcd(n, 4));
      for (int k = 0; k < 4; ++k) ASSERT_LE(digit(n, k), 7u) << std::hex << u;
    }
  }
  // Each digit alone must pass through eight different codes and return, which also shows that a
  // wrap from 7 to 0 carries nothing into its neighbour.
  for (int d = 0; d < 4; ++d) {
    uint32_t u = 0x1200;
    std::set<uint32_t> seen;
    for (int i = 0; i < 8; ++i) {
      seen.insert(u);
      u = step_transponder_digit(u, d);
    }
    EXPECT_EQ(u, 0x1200u);
    EXPECT_EQ(seen.size(), 8u);
  }
  EXPECT_EQ(step_transponder_digit(0x7777, 0), 0x0777u);
  EXPECT_EQ(step_transponder_digit(0x7777, 3), 0x7770u);
  // 0x9999 is first brought to 0x7777, then the second digit from the left wraps to 0.
  EXPECT_EQ(step_transponder_digit(0x9999, 1), 0x7077u) << "invalid digits become 7 first";
}

// The second argument is the number of digits, and is_bcd also demands zeros above them, which is
// why 0x11850 fails as a four-digit value.
TEST(RadioTuning, BcdHelpers) {
  EXPECT_EQ(to_bcd(1850, 4), 0x1850u);
  EXPECT_EQ(to_bcd(7, 4), 0x0007u);
  EXPECT_TRUE(is_bcd(0x1850, 4));
  EXPECT_FALSE(is_bcd(0x18A0, 4));
  EXPECT_FALSE(is_bcd(0x11850, 4)) << "nothing above the digits";
}

}  // namespace
}  // namespace panel::radio
