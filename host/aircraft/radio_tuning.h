// Tuning the radios: the frequencies and the transponder code are
// binary-coded decimal, one digit per nibble, and every step leaves valid BCD
// inside the radio's real band, whatever value it started from.
#pragma once

#include <cstdint>

#include "frame/key_events.h"
#include "frame/selection_ids.h"
#include "frame/tokens.h"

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

// The tuning keys, each once: which radio it steps and how, and the
// highlight it selects. The aircraft steps the radio (simulated_aircraft.cpp);
// the selection is the panel's own (panel_behaviour.cpp).
struct TuningKey {
  uint32_t id;     // the key event
  uint32_t token;  // the radio's variable
  enum Kind { Whole, Fraction, Ndb, Transponder } kind;
  int step;            // +1 / -1 for frequencies; the digit from the left for NDB and transponder
  uint32_t selection;  // the selection id it makes
};

inline constexpr TuningKey TuningKeys[] = {
    {frame::key_event::ComWholeDown, frame::token::ComFrequency, TuningKey::Whole, -1, frame::selection_id::ComWhole},
    {frame::key_event::ComWholeUp, frame::token::ComFrequency, TuningKey::Whole, +1, frame::selection_id::ComWhole},
    {frame::key_event::ComFractionDown, frame::token::ComFrequency, TuningKey::Fraction, -1,
     frame::selection_id::ComFraction},
    {frame::key_event::ComFractionUp, frame::token::ComFrequency, TuningKey::Fraction, +1,
     frame::selection_id::ComFraction},
    {frame::key_event::Nav1WholeDown, frame::token::Nav1Frequency, TuningKey::Whole, -1, frame::selection_id::Nav1Whole},
    {frame::key_event::Nav1WholeUp, frame::token::Nav1Frequency, TuningKey::Whole, +1, frame::selection_id::Nav1Whole},
    {frame::key_event::Nav1FractionDown, frame::token::Nav1Frequency, TuningKey::Fraction, -1,
     frame::selection_id::Nav1Fraction},
    {frame::key_event::Nav1FractionUp, frame::token::Nav1Frequency, TuningKey::Fraction, +1,
     frame::selection_id::Nav1Fraction},
    {frame::key_event::Nav2WholeDown, frame::token::Nav2Frequency, TuningKey::Whole, -1, frame::selection_id::Nav2Whole},
    {frame::key_event::Nav2WholeUp, frame::token::Nav2Frequency, TuningKey::Whole, +1, frame::selection_id::Nav2Whole},
    {frame::key_event::Nav2FractionDown, frame::token::Nav2Frequency, TuningKey::Fraction, -1,
     frame::selection_id::Nav2Fraction},
    {frame::key_event::Nav2FractionUp, frame::token::Nav2Frequency, TuningKey::Fraction, +1,
     frame::selection_id::Nav2Fraction},
    {frame::key_event::NdbDigit1Up, frame::token::NdbFrequency, TuningKey::Ndb, 0, frame::selection_id::NdbDigit1},
    {frame::key_event::NdbDigit2Up, frame::token::NdbFrequency, TuningKey::Ndb, 1, frame::selection_id::NdbDigit2},
    {frame::key_event::NdbDigit3Up, frame::token::NdbFrequency, TuningKey::Ndb, 2, frame::selection_id::NdbDigit3},
    {frame::key_event::TransponderDigit1Up, frame::token::TransponderCode, TuningKey::Transponder, 0,
     frame::selection_id::TransponderDigit1},
    {frame::key_event::TransponderDigit2Up, frame::token::TransponderCode, TuningKey::Transponder, 1,
     frame::selection_id::TransponderDigit2},
    {frame::key_event::TransponderDigit3Up, frame::token::TransponderCode, TuningKey::Transponder, 2,
     frame::selection_id::TransponderDigit3},
    {frame::key_event::TransponderDigit4Up, frame::token::TransponderCode, TuningKey::Transponder, 3,
     frame::selection_id::TransponderDigit4},
};

// The tuning key with that event id, or null.
constexpr const TuningKey* tuning_key(uint32_t event_id) {
  for (const TuningKey& k : TuningKeys)
    if (k.id == event_id) return &k;
  return nullptr;
}

}  // namespace panel::radio
