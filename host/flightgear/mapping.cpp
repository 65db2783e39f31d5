/*
 * Reads the TOML mapping between FlightGear's properties and the panel's tokens, and converts
 * values in both directions. load_mapping reads the file, lays an aircraft profile's entries over
 * its table if one is named, and has parse_mapping_table check the merged result and build the
 * Mapping. While tokens are read, their properties are gathered into the list of fields a line
 * carries, and the signature is computed from that finished list. At run time to_token turns a
 * field's text into a token value, and to_property turns a token value back into text for a
 * writable property. Broken input is reported by throwing MappingError.
 */
#include "mapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/compose/panel_design.h"
#include "host/panel/toml_reading.h"

namespace panel::flightgear {

namespace tr = toml_reading;

namespace {

// The token value for a property at 1: 0.25 becomes 4096, and to_property divides by the same
// number to get 0.25 back.
constexpr double FullTravel = 16384;

struct NamedConversion {
  const char* name;
  Conversion conversion;
};
// The names a mapping file may write after "conversion". A conversion without a row here cannot be
// chosen from a file.
constexpr NamedConversion Conversions[] = {
    {"linear", Conversion::Linear},           {"boolean", Conversion::Boolean},
    {"position", Conversion::Position},       {"vhf_bcd", Conversion::VhfBcd},
    {"bcd", Conversion::Bcd},                 {"magnitude", Conversion::Magnitude},
    {"hour_of_day", Conversion::HourOfDay},   {"minute_of_hour", Conversion::MinuteOfHour},
    {"second_of_minute", Conversion::SecondOfMinute}, {"degrees", Conversion::Degrees},
    {"match", Conversion::Match},
};

std::string text(const std::string& name, const toml::node& node, std::string_view key) {
  if (!node.is_string()) tr::fail<MappingError>(name, node, std::string(key) + " must be a string");
  return node.as_string()->get();
}

// An absent key reads as false; a value of another type is an error and is not coerced.
bool flag(const std::string& name, const toml::table& t, std::string_view key) {
  const toml::node* n = t.get(key);
  if (!n) return false;
  if (!n->is_boolean()) tr::fail<MappingError>(name, *n, std::string(key) + " must be true or false");
  return n->as_boolean()->get();
}

// Leaves lo and hi as the caller set them when the key is absent, so the entry's defaults stand.
// Equal ends are allowed, and the negated comparison also refuses a NaN.
void pair(const std::string& name, const toml::table& t, std::string_view key, double& lo, double& hi) {
  const toml::node* n = t.get(key);
  if (!n) return;
  const toml::array* a = n->as_array();
  if (!a || a->size() != 2) tr::fail<MappingError>(name, *n, std::string(key) + " must be [low, high]");
  lo = tr::number<MappingError>(name, *a->get(0), key);
  hi = tr::number<MappingError>(name, *a->get(1), key);
  if (!(lo <= hi)) tr::fail<MappingError>(name, *n, std::string(key) + " must have its low end first");
}

const VariableInfo& variable(const std::string& name, const toml::table& t) {
  const std::string token_name = text(name, tr::required<MappingError>(name, t, "name", "an entry"), "name");
  const VariableInfo* v = find_variable(token_name);
  if (!v) tr::fail<MappingError>(name, t, "no token is named '" + token_name + "'");
  return *v;
}

}  // namespace

// Reads a whole field as one finite number. The text must be used up to its end, so "12abc" is
// refused, as are "inf" and "nan". The words true and false count as 1 and 0, which is how a
// boolean property may arrive. Use out only when the result is true, since a failed read may have
// written to it.
bool read_number(std::string_view s, double& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  if (s.empty() || s.size() > 64) return false;
  if (s == "true") return out = 1, true;
  if (s == "false") return out = 0, true;
  const char* first = s.data();
  // from_chars does not accept a leading plus sign, so it is skipped by hand.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

namespace {

// Decimal digits of a whole number as BCD, four digits at most.
std::optional<uint32_t> bcd_of(double whole) {
  // Written as a negated comparison so that a NaN is refused too; lround would have no usable
  // result for it.
  if (!(whole >= 0) || whole > 9999) return std::nullopt;
  unsigned v = unsigned(std::lround(whole)), bcd = 0;
  // Takes digits from the right and puts each four bits further up: 1852 gives 2, 5, 8 and 1,
  // which together make 0x1852.
  for (int k = 0; k < 4; ++k, v /= 10) bcd |= (v % 10) << (4 * k);
  return bcd;
}

// The inverse of bcd_of: 0x1852 gives 1852. A group of four bits above 9, as in 0x1A52, is no
// decimal digit and yields nothing.
std::optional<unsigned> decimal_of(uint32_t bcd) {
  if (bcd > 0xFFFF) return std::nullopt;
  unsigned v = 0;
  for (int k = 3; k >= 0; --k) {
    const unsigned d = (bcd >> (4 * k)) & 0xF;
    if (d > 9) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Six significant digits hide the rounding noise of the arithmetic: 0.30000000000000004 is written
// as 0.3.
std::string format(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

// Returns a pointer into tokens, so it lasts only while that vector is left unchanged. Parsing
// refuses a token mapped twice, so the first match is the one match.
const TokenMapping* Mapping::find(uint32_t token) const {
  for (const TokenMapping& m : tokens)
    if (m.token == token) return &m;
  return nullptr;
}

const KeyMapping* Mapping::find_key(uint32_t event) const {
  for (const KeyMapping& k : keys)
    if (k.event == event) return &k;
  return nullptr;
}

// The signature depends on the order of the fields, on their types and on how each token is
// converted. Ports, rate, keys, missing entries and the writable, control and follow settings are
// left out, so changing those keeps an already written protocol file valid. The enumerators enter
// by their numeric value: reordering FieldType or Conversion changes the signatures.
std::string mapping_signature(const Mapping& m) {
  // FNV-1a over every part that changes what a line's fields mean.
  uint64_t h = 0xcbf29ce484222325ull;
  // Ending each part with the separator keeps the pairs "ab", "c" and "a", "bc" from hashing
  // alike.
  auto add = [&](std::string_view part) {
    for (const char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    h = (h ^ 0xFFu) * 0x100000001b3ull;  // a separator no text holds
  };
  auto add_number = [&](double v) {
    char buf[40];
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of a scale or limit reaches the hash.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    add(buf);
  };
  for (size_t i = 0; i < m.fields.size(); ++i) {
    add(m.fields[i]);
    add_number(double(m.field_types[i]));
  }
  for (const TokenMapping& t : m.tokens) {
    add(t.name);
    add(t.property);
    add_number(double(t.conversion));
    for (double v : {t.scale, t.offset, t.range_min, t.range_max, t.clamp_min, t.clamp_max}) add_number(v);
    add(t.match);
  }
  char text[16];
  // Folds the 64-bit hash into 32 bits and writes it as the letter m and eight hexadecimal digits,
  // nine characters in all.
  std::snprintf(text, sizeof text, "m%08x", unsigned((h ^ (h >> 32)) & 0xFFFFFFFFu));
  return text;
}

namespace {

Mapping parse_mapping_table(const toml::table& root, const std::string& name);

}  // namespace

// Parses text already in memory, without a profile. Unlike load_mapping it accepts a mapping that
// has no tokens.
Mapping parse_mapping(std::string_view source, const std::string& name) {
  return parse_mapping_table(tr::parse<MappingError>(source, name), name);
}

namespace {

// The sections are read in a fixed order whatever their order in the file: keys look up the tokens
// they set, so the tokens must be complete first, and the signature needs the finished field list.
Mapping parse_mapping_table(const toml::table& root, const std::string& name) {
  tr::only_keys<MappingError>(name, root, {"protocol", "token", "missing", "key"}, "the mapping");
  Mapping m;
  if (const toml::node* p = root.get("protocol")) {
    const toml::table* t = p->as_table();
    if (!t) tr::fail<MappingError>(name, *p, "[protocol] must be a table");
    tr::only_keys<MappingError>(name, *t, {"name", "rate_hz", "udp_port", "telnet_port"}, "[protocol]");
    if (const toml::node* n = t->get("name")) m.protocol_name = text(name, *n, "name");
    // all_of is true for an empty string, so emptiness is tested on its own.
    if (m.protocol_name.empty() ||
        !std::all_of(m.protocol_name.begin(), m.protocol_name.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; }))
      tr::fail<MappingError>(name, *t, "the protocol's name must be letters, digits, '_' or '-'");
    if (const toml::node* n = t->get("rate_hz")) m.rate_hz = tr::number<MappingError>(name, *n, "rate_hz");
    if (!(m.rate_hz >= 1 && m.rate_hz <= 120)) tr::fail<MappingError>(name, *t, "rate_hz must lie from 1 to 120");
    for (auto [key, port] : {std::pair{"udp_port", &m.udp_port}, std::pair{"telnet_port", &m.telnet_port}})
      if (const toml::node* n = t->get(key)) {
        const uint32_t v = tr::unsigned32<MappingError>(name, *n, key);
        // Port 0 is refused here because the link options use 0 to mean the mapping's own port.
        if (v < 1 || v > 65535) tr::fail<MappingError>(name, *n, std::string(key) + " must lie from 1 to 65535");
        *port = int(v);
      }
  }
  std::vector<uint32_t> seen;
  // Shared by the token and missing sections, so a token is either fed or declared missing, never
  // both, and appears once at most.
  auto once = [&](const toml::table& t, uint32_t token, const std::string& token_name) {
    if (std::find(seen.begin(), seen.end(), token) != seen.end())
      tr::fail<MappingError>(name, t, "'" + token_name + "' is mapped twice");
    seen.push_back(token);
  };
  if (const toml::array* list = tr::tables<MappingError>(name, root, "token")) {
    for (const toml::node& node : *list) {
      const toml::table& t = *node.as_table();
      tr::only_keys<MappingError>(name, t,
                                  {"name", "property", "type", "conversion", "scale", "offset", "range", "clamp", "match",
                                   "writable", "control", "follow"},
                                  "a [[token]]");
      const VariableInfo& v = variable(name, t);
      once(t, v.token, v.name);
      TokenMapping e;
      e.token = v.token;
      e.name = v.name;
      e.integer = v.type == VarType::Integer;
      e.property = text(name, tr::required<MappingError>(name, t, "property", "a [[token]]"), "property");
      if (e.property.empty() || e.property[0] != '/' ||
          e.property.find_first_of(" \t\r\n<>&") != std::string::npos)
        tr::fail<MappingError>(name, t, "'" + e.name + "': a property is an absolute path without spaces or markup");
      if (const toml::node* n = t.get("type")) {
        const std::string type = text(name, *n, "type");
        if (type == "float") e.type = FieldType::Float;
        else if (type == "int") e.type = FieldType::Int;
        else if (type == "bool") e.type = FieldType::Bool;
        else if (type == "string") e.type = FieldType::String;
        else tr::fail<MappingError>(name, *n, "type must be float, int, bool or string");
      }
      if (const toml::node* n = t.get("conversion")) {
        const std::string c = text(name, *n, "conversion");
        auto it = std::find_if(std::begin(Conversions), std::end(Conversions), [&](const NamedConversion& x) { return c == x.name; });
        if (it == std::end(Conversions)) tr::fail<MappingError>(name, *n, "no conversion is named '" + c + "'");
        e.conversion = it->conversion;
      }
      if (const toml::node* n = t.get("scale")) e.scale = tr::number<MappingError>(name, *n, "scale");
      if (const toml::node* n = t.get("offset")) e.offset = tr::number<MappingError>(name, *n, "offset");
      pair(name, t, "range", e.range_min, e.range_max);
      pair(name, t, "clamp", e.clamp_min, e.clamp_max);
      if (const toml::node* n = t.get("match")) e.match = text(name, *n, "match");
      // The first comparison fails when just one of the two sides holds: a string property with a
      // numeric conversion, or match on a number. The second asks match for a text to compare
      // with.
      if ((e.conversion == Conversion::Match) != (e.type == FieldType::String) ||
          (e.conversion == Conversion::Match && e.match.empty()))
        tr::fail<MappingError>(name, t, "'" + e.name + "': a string property takes the match conversion and a match, and only it");
      const bool bcd = e.conversion == Conversion::VhfBcd || e.conversion == Conversion::Bcd;
      // Integer tokens hold BCD digits and the others plain numbers, so the conversion and the
      // token's type must agree.
      if (bcd != e.integer)
        tr::fail<MappingError>(name, t, "'" + e.name + "': BCD tokens take a BCD conversion, and only they");
      e.writable = flag(name, t, "writable");
      e.follow = flag(name, t, "follow");
      if (const toml::node* n = t.get("control")) e.control = text(name, *n, "control");
      if ((e.follow || !e.control.empty()) && !e.writable)
        tr::fail<MappingError>(name, t, "'" + e.name + "': control and follow are for writable tokens");
      // These conversions lose part of their input: the time ones drop whole days, hours or
      // minutes, magnitude drops the sign and degrees drops full turns. to_property has no answer
      // for them. A scale of 0 is refused as well, because the linear inverse divides by it.
      const bool read_only = e.conversion == Conversion::HourOfDay || e.conversion == Conversion::MinuteOfHour ||
                             e.conversion == Conversion::SecondOfMinute || e.conversion == Conversion::Magnitude ||
                             e.conversion == Conversion::Degrees;
      if (e.writable && (read_only || e.scale == 0))
        tr::fail<MappingError>(name, t, "'" + e.name + "': its conversion cannot be undone, so it cannot be writable");
      // A property read by several tokens is sent once and shares one field; an hour and a minute
      // token can both read the same count of seconds.
      auto f = std::find(m.fields.begin(), m.fields.end(), e.property);
      if (f == m.fields.end()) {
        m.fields.push_back(e.property);
        m.field_types.push_back(e.type);
        // push_back may move the vector's storage and invalidate f, so it is taken anew.
        f = m.fields.end() - 1;
      } else if (m.field_types[size_t(f - m.fields.begin())] != e.type) {
        tr::fail<MappingError>(name, t, "'" + e.name + "': " + e.property + " is read with two types");
      }
      // Stored as an index, which stays right while the list grows at its end. parse_line uses it
      // to pick the token's text out of a line.
      e.field = size_t(f - m.fields.begin());
      m.tokens.push_back(std::move(e));
    }
  }
  if (const toml::array* list = tr::tables<MappingError>(name, root, "missing")) {
    for (const toml::node& node : *list) {
      const toml::table& t = *node.as_table();
      tr::only_keys<MappingError>(name, t, {"name", "reason"}, "a [[missing]]");
      const VariableInfo& v = variable(name, t);
      once(t, v.token, v.name);
      const std::string reason = text(name, tr::required<MappingError>(name, t, "reason", "a [[missing]]"), "reason");
      if (reason.empty()) tr::fail<MappingError>(name, t, "'" + std::string(v.name) + "' needs its reason written");
      m.missing.push_back({v.token, v.name, reason});
    }
  }
  if (const toml::array* list = tr::tables<MappingError>(name, root, "key")) {
    for (const toml::node& node : *list) {
      const toml::table& t = *node.as_table();
      tr::only_keys<MappingError>(name, t, {"event", "tokens", "reason"}, "a [[key]]");
      const std::string event = text(name, tr::required<MappingError>(name, t, "event", "a [[key]]"), "event");
      const KeyEventInfo* info = find_key_event(event);
      if (!info) tr::fail<MappingError>(name, t, "no key event is named '" + event + "'");
      if (m.find_key(info->id)) tr::fail<MappingError>(name, t, "'" + event + "' is mapped twice");
      KeyMapping k{info->id, event, {}, {}};
      if (const toml::node* n = t.get("tokens")) {
        const toml::array* a = n->as_array();
        if (!a) tr::fail<MappingError>(name, *n, "tokens must be a list of token names");
        for (const toml::node& item : *a) {
          const std::string token_name = text(name, item, "tokens");
          const VariableInfo* v = find_variable(token_name);
          // Looking the name up in the mapping, and not just among the known variables, ensures
          // that a key names only tokens with a property to set.
          const TokenMapping* tm = v ? m.find(v->token) : nullptr;
          if (!tm || !tm->writable)
            tr::fail<MappingError>(name, item, "'" + event + "': '" + token_name + "' is no writable token of this mapping");
          k.tokens.push_back(v->token);
        }
      }
      if (const toml::node* n = t.get("reason")) k.reason = text(name, *n, "reason");
      // A key that sets no token is allowed as a documented exception, so leaving out both the
      // tokens and the reason is an error.
      if (k.tokens.empty() && k.reason.empty())
        tr::fail<MappingError>(name, t, "'" + event + "' sets nothing on FlightGear and needs its reason written");
      m.keys.push_back(std::move(k));
    }
  }
  // Must follow the sections above: a field or token added after this point would not be covered
  // by the signature.
  m.signature = mapping_signature(m);
  m.origin = name;
  return m;
}

}  // namespace

// Read as layouts are: a regular file of a bounded size, so that a FIFO, a
// device or a folder named by mistake is refused rather than waited on or
// taken for an empty mapping.
namespace {

toml::table read_table(const std::string& path) {
  const std::string text = tr::read_file<MappingError>(path);
  // An empty document is valid TOML and would parse to an empty table, so blank text is caught
  // before parsing.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw MappingError(one_line(path) + ": is empty, not a mapping");
  return tr::parse<MappingError>(text, one_line(path));
}

// The name decides which entry of the mapping is replaced, so it is needed here, before
// parse_mapping_table checks the rest of the entry.
std::string entry_name(const std::string& file, const toml::table& t, std::string_view key) {
  const toml::node* n = t.get(key);
  if (!n || !n->is_string()) tr::fail<MappingError>(file, t, "an entry of a profile names what it replaces with " + std::string(key));
  return n->as_string()->get();
}

toml::array& array_in(toml::table& root, std::string_view key) {
  if (!root.get(key)) root.insert(key, toml::array{});
  return *root.get(key)->as_array();
}

// Removes the entries of `list` whose `key` reads `value`; returns where the
// first one was, or -1.
long remove_named(toml::array& list, std::string_view key, const std::string& value) {
  long first = -1;
  // The index moves on only when nothing was erased, since erasing brings the next entry to the
  // same place.
  for (size_t i = 0; i < list.size();) {
    const toml::table* t = list.get(i)->as_table();
    const toml::node* n = t ? t->get(key) : nullptr;
    if (n && n->is_string() && n->as_string()->get() == value) {
      if (first < 0) first = long(i);
      list.erase(list.begin() + long(i));
    } else {
      ++i;
    }
  }
  return first;
}

// Lays the profile over the mapping's table, moving its nodes so that they
// keep their file and line for the messages.
void overlay(toml::table& base, toml::table&& profile, const std::string& file) {
  tr::only_keys<MappingError>(file, profile, {"profile", "protocol", "token", "missing", "key"}, "a profile");
  if (toml::node* p = profile.get("profile")) {
    const toml::table* t = p->as_table();
    if (!t) tr::fail<MappingError>(file, *p, "[profile] must be a table");
    tr::only_keys<MappingError>(file, *t, {"aircraft", "about"}, "[profile]");
  }
  if (toml::node* p = profile.get("protocol")) {
    toml::table* t = p->as_table();
    if (!t) tr::fail<MappingError>(file, *p, "[protocol] must be a table");
    if (!base.get("protocol")) base.insert("protocol", toml::table{});
    toml::table* into = base.get("protocol")->as_table();
    if (!into) return;  // the mapping's own reading tells it
    // The protocol is merged key by key: a profile that gives only rate_hz keeps the mapping's
    // name and ports.
    for (auto&& [key, node] : *t) into->insert_or_assign(key, std::move(node));
  }
  for (const char* kind : {"token", "missing"}) {
    const toml::array* list = tr::tables<MappingError>(file, profile, kind);
    if (!list) continue;
    // The profile was handed over to be consumed, so its entries may be moved out although tables
    // returns them as const.
    for (toml::node& node : *const_cast<toml::array*>(list)) {
      toml::table& t = *node.as_table();
      const std::string name = entry_name(file, t, "name");
      toml::array& tokens = array_in(base, "token");
      toml::array& missing = array_in(base, "missing");
      // The name is removed from both lists, so a profile can turn a fed token into a missing one
      // or the reverse without tripping the check for names mapped twice.
      const long at_token = remove_named(tokens, "name", name), at_missing = remove_named(missing, "name", name);
      toml::array& into = std::string_view(kind) == "token" ? tokens : missing;
      const long at = std::string_view(kind) == "token" ? at_token : at_missing;
      // A replacement takes the old entry's place, because token order sets the field order and
      // with it the signature. An entry that is new to its list goes to the end.
      if (at >= 0) into.insert(into.begin() + at, std::move(t));
      else into.push_back(std::move(t));
    }
  }
  if (const toml::array* list = tr::tables<MappingError>(file, profile, "key")) {
    for (toml::node& node : *const_cast<toml::array*>(list)) {
      toml::table& t = *node.as_table();
      const std::string event = entry_name(file, t, "event");
      toml::array& keys = array_in(base, "key");
      const long at = remove_named(keys, "event", event);
      if (at >= 0) keys.insert(keys.begin() + at, std::move(t));
      else keys.push_back(std::move(t));
    }
  }
}

// Gives "." for "mapping.toml", "/" for "/mapping.toml" and "a/b" for "a/b/mapping.toml".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Read as layouts are: a regular file of a bounded size, so that a FIFO, a
// device or a folder named by mistake is refused rather than waited on or
// taken for an empty mapping.
Mapping load_mapping(const std::string& path) { return load_mapping(path, ""); }

Mapping load_mapping(const std::string& given, const std::string& aircraft) {
  const std::string path = given.empty() ? default_mapping_path() : given;
  toml::table root = read_table(path);
  std::string profile_file;
  if (!aircraft.empty()) {
    // The name becomes part of a path, so it may hold no slash and not start with a dot, which
    // keeps the profile in the mapping's own folder. "mapping" is refused because it would lay the
    // shipped file name over itself.
    if (aircraft == "mapping" || aircraft.size() > 64 ||
        !std::all_of(aircraft.begin(), aircraft.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == '.'; }) ||
        aircraft[0] == '.')
      throw MappingError("aircraft '" + one_line(aircraft) + "': a profile's name is letters, digits, '-', '_' or '.'");
    profile_file = folder_of(path) + "/" + aircraft + ".toml";
    // Only an absent file gets the list of profiles to choose from; other problems, such as a
    // folder of that name, are left to read_table.
    if (regular_file_problem(profile_file) == "no such file") {
      std::string names;
      for (const std::string& n : profile_names(path)) names += (names.empty() ? "" : ", ") + n;
      throw MappingError("aircraft '" + aircraft + "': no FlightGear profile " + one_line(profile_file) + " (profiles there: " +
                         (names.empty() ? "none" : names) + ")");
    }
    overlay(root, read_table(profile_file), one_line(profile_file));
  }
  // The checks run on the merged table, so an entry that the profile replaced is never checked in
  // its old form.
  Mapping m = parse_mapping_table(root, one_line(path));
  if (m.tokens.empty()) throw MappingError(one_line(path) + ": maps no token to a FlightGear property");
  m.profile = aircraft;
  m.origin = one_line(path) + (aircraft.empty() ? "" : " with the profile " + one_line(profile_file));
  // Records the choices that differ from the default as command-line options; with the shipped
  // mapping and no profile nothing is added.
  if (!given.empty()) m.protocol_args += " --mapping " + one_line(given);
  if (!aircraft.empty()) m.protocol_args += " --aircraft " + aircraft;
  return m;
}

std::vector<std::string> profile_names(const std::string& given) {
  const std::string path = given.empty() ? default_mapping_path() : given;
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty list and no
  // exception, so load_mapping can still report "none".
  for (const auto& e : std::filesystem::directory_iterator(folder_of(path), ec)) {
    const std::string file = e.path().filename().string();
    if (e.path().extension() == ".toml" && file != "mapping.toml" && e.path().string() != path)
      names.push_back(e.path().stem().string());
  }
  // Directory order is unspecified, so sorting keeps messages the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string default_mapping_path() { return default_panels_dir() + "/flightgear/mapping.toml"; }

// The range is tested on the property's own value and refuses it, which makes parse_line drop the
// whole line. The clamp applies to the converted value and merely limits it. The two BCD
// conversions return early and are not clamped.
std::optional<double> to_token(const TokenMapping& m, std::string_view field) {
  double x = 0;
  if (m.conversion == Conversion::Match) {
    while (!field.empty() && (field.back() == '\r' || field.back() == ' ')) field.remove_suffix(1);
    if (field.size() > 256) return std::nullopt;
    return field == m.match ? 1.0 : 0.0;
  }
  if (!read_number(field, x)) return std::nullopt;
  if (x < m.range_min || x > m.range_max) return std::nullopt;
  double v = 0;
  switch (m.conversion) {
    case Conversion::Linear: v = x * m.scale + m.offset; break;
    case Conversion::Boolean: v = x >= 0.5 ? 1 : 0; break;
    case Conversion::Position: v = x * FullTravel; break;
    case Conversion::Magnitude: v = std::abs(x) * m.scale; break;
    // fmod keeps the sign of its input, so a negative remainder is moved up one turn: -90 becomes
    // 270, and 360 becomes 0.
    case Conversion::Degrees: v = std::fmod(x, 360.0); if (v < 0) v += 360; break;
    // Hours and minutes keep their fraction, seconds do not: 45000 seconds give hour 12.5 and
    // minute 30.
    case Conversion::HourOfDay: v = std::fmod(x, 86400.0) / 3600; break;
    case Conversion::MinuteOfHour: v = std::fmod(x, 3600.0) / 60; break;
    case Conversion::SecondOfMinute: v = std::floor(std::fmod(x, 60.0)); break;
    case Conversion::VhfBcd: {
      // Hundredths of a megahertz above 100: 118.525 shows as 18.52.
      if (!(x >= 100 && x < 200)) return std::nullopt;
      // The small addition makes up for binary rounding: 118.3 minus 100, times 100, comes out
      // just under 1830, and floor alone would show 18.29.
      auto bcd = bcd_of(std::floor((x - 100) * 100 + 1e-6));
      if (!bcd) return std::nullopt;
      return double(*bcd);
    }
    case Conversion::Bcd: {
      auto bcd = bcd_of(std::round(x));
      if (!bcd) return std::nullopt;
      return double(*bcd);
    }
    case Conversion::Match: break;
  }
  // A finite input can still overflow when scaled, and clamp would turn the infinity into an
  // ordinary limit.
  if (!std::isfinite(v)) return std::nullopt;
  return std::clamp(v, m.clamp_min, m.clamp_max);
}

// The inverse of to_token for writable tokens, taking the value in the token's own units. Nothing
// is returned for a value that is not finite, for BCD with a bad digit and for conversions that
// cannot be undone.
std::optional<std::string> to_property(const TokenMapping& m, double value) {
  if (!std::isfinite(value)) return std::nullopt;
  switch (m.conversion) {
    case Conversion::Linear: return format((value - m.offset) / m.scale);
    case Conversion::Boolean: return std::string(value >= 0.5 ? "true" : "false");
    case Conversion::Position: return format(value / FullTravel);
    case Conversion::Match: return value >= 0.5 ? m.match : std::string();
    case Conversion::VhfBcd: {
      // The limits are tested before the cast, because converting a negative or too large double
      // to uint32_t is undefined.
      auto d = value >= 0 && value <= 0xFFFF ? decimal_of(uint32_t(value)) : std::nullopt;
      if (!d) return std::nullopt;
      // The radio shows 25 kHz channels .x25 and .x75 as .x2 and .x7.
      const unsigned last = *d % 10;
      // Puts back the 5 kHz the display drops: digits 1852 end in 2 and give 118.525, while 1850
      // gives 118.500.
      const double mhz = 100 + *d / 100.0 + (last == 2 || last == 7 ? 0.005 : 0);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", mhz);
      return std::string(buf);
    }
    case Conversion::Bcd: {
      auto d = value >= 0 && value <= 0xFFFF ? decimal_of(uint32_t(value)) : std::nullopt;
      if (!d) return std::nullopt;
      return std::to_string(*d);
    }
    default: return std::nullopt;
  }
}

}  // namespace panel::flightgear
