// The host's radio-tuning selection ids, by name: the one place where the
// numbers stand. A tuning key event selects one of them for a while
// (host/aircraft/radio_tuning.h says which), and the radio panel's strings
// highlight the digits each one names.
#pragma once

#include <cstdint>

namespace frame::selection_id {

inline constexpr uint32_t None = 0;

// The VHF com frequency: the megahertz, the fraction.
inline constexpr uint32_t ComWhole = 4;
inline constexpr uint32_t ComFraction = 5;
// The VOR receivers' frequencies.
inline constexpr uint32_t Nav1Whole = 6;
inline constexpr uint32_t Nav1Fraction = 7;
inline constexpr uint32_t Nav2Whole = 8;
inline constexpr uint32_t Nav2Fraction = 9;
// The transponder code's digits from the left.
inline constexpr uint32_t TransponderDigit1 = 10;
inline constexpr uint32_t TransponderDigit2 = 11;
inline constexpr uint32_t TransponderDigit3 = 12;
inline constexpr uint32_t TransponderDigit4 = 13;
// The NDB frequency's three areas from the left.
inline constexpr uint32_t NdbDigit1 = 19;
inline constexpr uint32_t NdbDigit2 = 20;
inline constexpr uint32_t NdbDigit3 = 21;

}  // namespace frame::selection_id
