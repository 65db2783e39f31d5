// FlightGear's lines as the generic protocol sends them from the protocol
// file written from the mapping: one line per packet, the mapping's
// signature and then its properties in order, separated by tabs. A line
// with another signature comes from a protocol file written from another
// mapping: its fields mean other things, and it is refused whole. A line that is short, long,
// garbled or carries a value outside its range is counted and skipped
// whole, so the gauges never see half a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapping.h"

namespace panel::flightgear {

inline constexpr char FieldSeparator = '\t';
inline constexpr size_t MaxLineBytes = 8192;  // longer is no line of ours

enum class LineProblem { None, Short, Long, Garbled, OutOfRange, OtherMapping };
const char* problem_name(LineProblem p);

// Parses one line (its newline already taken off) into `values`, one per
// mapping.tokens entry, in the tokens' own units (raw values for BCD
// tokens). `values` is left alone unless the line is good. The first field
// is the signature; the rest are mapping.fields.
LineProblem parse_line(std::string_view line, const Mapping& mapping, std::vector<double>& values);

struct LineCounts {
  uint64_t good = 0, short_lines = 0, long_lines = 0, garbled = 0, out_of_range = 0, other_mapping = 0;
  std::string other_signature;  // the latest line's from another mapping
  uint64_t bad() const { return short_lines + long_lines + garbled + out_of_range + other_mapping; }
  void count(LineProblem p);
};

// Splits a packet into its lines and parses each; the last good line's
// values are left in `values`. Returns true when any line was good.
bool parse_packet(std::string_view packet, const Mapping& mapping, std::vector<double>& values, LineCounts& counts);

// Fuzz entry: parses `data` as a packet against the shipped mapping; true
// when a line was good. Ready for a libFuzzer target (the fuzz preset wires it).
bool parse_flightgear_packet(std::string_view data);

}  // namespace panel::flightgear
