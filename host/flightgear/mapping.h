// The mapping between the panel's tokens and FlightGear's properties, read
// from one file (panels/flightgear/mapping.toml) and, for an aircraft that
// does things its own way, the small overlay of its profile beside it
// (panels/flightgear/c172p.toml): which property feeds each token and
// how its units convert both ways, which tokens FlightGear has nothing for
// and why, and which tokens each key event's answer sets back on FlightGear.
// The protocol file FlightGear reads, the line parser and the write-back all
// come from it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panel::flightgear {

class MappingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Conversion {
  Linear,          // token = property * scale + offset
  Boolean,         // 1 at 0.5 and above (or "true"), else 0
  Position,        // 0..1 to 0..16384
  VhfBcd,          // MHz 100.00 to 199.99 to four BCD digits without the leading 1
  Bcd,             // a whole number's decimal digits as BCD (kHz, a transponder code)
  Magnitude,       // |property| * scale
  HourOfDay,       // seconds since midnight to hours, with the fraction
  MinuteOfHour,    // likewise, minutes of the hour with the fraction
  SecondOfMinute,  // likewise, whole seconds of the minute
  Degrees,         // wrapped to 0..360
  Match,           // 1 while the string property reads `match`, else 0
};

enum class FieldType { Float, Int, Bool, String };

struct TokenMapping {
  uint32_t token = 0;
  std::string name;       // the registry's name
  bool integer = false;   // the token holds a raw 32-bit value (BCD)
  std::string property;   // read from FlightGear
  FieldType type = FieldType::Float;
  Conversion conversion = Conversion::Linear;
  double scale = 1, offset = 0;
  double range_min = -std::numeric_limits<double>::infinity();  // in the property's units
  double range_max = std::numeric_limits<double>::infinity();
  double clamp_min = -std::numeric_limits<double>::infinity();  // in the token's units
  double clamp_max = std::numeric_limits<double>::infinity();
  std::string match;      // for Match
  bool writable = false;
  std::string control;    // where a written-back value is set; empty: `property`
  bool follow = false;    // every change of the simulated value is sent
  size_t field = 0;       // the position of `property` in a line

  const std::string& set_path() const { return control.empty() ? property : control; }
};

struct MissingToken {
  uint32_t token = 0;
  std::string name;
  std::string reason;
};

struct KeyMapping {
  uint32_t event = 0;
  std::string name;
  std::vector<uint32_t> tokens;  // what the answer changes that is set back on FlightGear
  std::string reason;            // why nothing (or not everything) is
};

struct Mapping {
  std::string protocol_name = "panel";
  double rate_hz = 10;
  int udp_port = 5500;
  int telnet_port = 5501;
  std::vector<std::string> fields;  // the properties in line order, each once
  std::vector<FieldType> field_types;
  std::vector<TokenMapping> tokens;
  std::vector<MissingToken> missing;
  std::vector<KeyMapping> keys;
  // A short text that names what the lines mean: the properties in line
  // order with their types, and every token's conversion. The protocol file
  // sends it as each line's first field, so that lines from a protocol file
  // written from another mapping are told apart.
  std::string signature;
  std::string profile;        // the aircraft profile in force; empty: none
  std::string origin;         // the files read, in a few words
  std::string protocol_args;  // what `panel flightgear protocol` is given to write this mapping's file


  const TokenMapping* find(uint32_t token) const;
  const KeyMapping* find_key(uint32_t event) const;
};

// The signature of the mapping as it stands (Mapping::signature holds it
// once parsed).
std::string mapping_signature(const Mapping& m);

// Throws MappingError naming the file, the line and the problem.
Mapping parse_mapping(std::string_view text, const std::string& name);
Mapping load_mapping(const std::string& path);
// The mapping at `path` (empty: the shipped one) with the profile of
// `aircraft` laid over it (empty: none). A profile is the file
// AIRCRAFT.toml in the mapping's folder: its [[token]], [[missing]] and
// [[key]] entries take the place of the mapping's of the same name (a token
// made [[missing]] or the other way round included), its [protocol] keys
// those of the mapping, and its [profile] table says what it is for.
// Throws MappingError for a broken file and for an aircraft without a profile.
Mapping load_mapping(const std::string& path, const std::string& aircraft);
// panels/flightgear/mapping.toml where the program expects the project's panels.
std::string default_mapping_path();
// The aircraft that have a profile beside the mapping at `path` (empty: the shipped one).
std::vector<std::string> profile_names(const std::string& path);

// A field as a finite number ("true" and "false" read 1 and 0); false for
// anything else, surrounding spaces and a carriage return aside.
bool read_number(std::string_view field, double& out);

// A field of a line as the token's value (a raw value for integer tokens),
// or nothing when the field is no number, lies outside the mapping's range
// or cannot be converted (a frequency off every band).
std::optional<double> to_token(const TokenMapping& m, std::string_view field);
// The token's value as the text `set` gives the property; nothing when the
// value cannot be told to FlightGear.
std::optional<std::string> to_property(const TokenMapping& m, double value);

}  // namespace panel::flightgear
