/*
 * Checks the text lines FlightGear sends and turns a good one into token values, or a bad one into
 * the reason it is refused. parse_packet cuts a packet at its newlines, hands the lines to
 * parse_line and tallies the outcomes in LineCounts. parse_line checks the size and characters
 * first, then the signature, the number of fields and their values, which to_token converts. The
 * caller's values are replaced at the very end, so a refused line leaves the previous ones
 * standing.
 */
#include "line_parser.h"

#include <algorithm>

namespace panel::flightgear {

const char* problem_name(LineProblem p) {
  switch (p) {
    case LineProblem::None: return "good";
    case LineProblem::Short: return "short";
    case LineProblem::Long: return "long";
    case LineProblem::Garbled: return "garbled";
    case LineProblem::OutOfRange: return "out of range";
    case LineProblem::OtherMapping: return "from another mapping";
  }
  return "?";
}

void LineCounts::count(LineProblem p) {
  switch (p) {
    case LineProblem::None: ++good; break;
    case LineProblem::Short: ++short_lines; break;
    case LineProblem::Long: ++long_lines; break;
    case LineProblem::Garbled: ++garbled; break;
    case LineProblem::OutOfRange: ++out_of_range; break;
    case LineProblem::OtherMapping: ++other_mapping; break;
  }
}

LineProblem parse_line(std::string_view line, const Mapping& mapping, std::vector<double>& values) {
  if (line.size() > MaxLineBytes) return LineProblem::Long;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A control character or a byte outside ASCII anywhere spoils the line.
  for (char c : line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != FieldSeparator) || static_cast<unsigned char>(c) >= 0x7F)
      return LineProblem::Garbled;
  if (line.empty()) return LineProblem::Short;
  const size_t first_tab = line.find(FieldSeparator);
  // A line without a tab is compared whole, since substr takes npos as the rest. The signature
  // comes before the field count, so a line from another mapping is reported as that and not as
  // short or long.
  if (line.substr(0, first_tab) != mapping.signature) return LineProblem::OtherMapping;
  if (first_tab == std::string_view::npos) return mapping.fields.empty() ? LineProblem::None : LineProblem::Short;
  std::vector<std::string_view> fields;
  fields.reserve(mapping.fields.size());
  size_t start = first_tab + 1;
  while (true) {
    const size_t tab = line.find(FieldSeparator, start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (fields.size() > mapping.fields.size()) return LineProblem::Long;
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() < mapping.fields.size()) return LineProblem::Short;
  std::vector<double> next(mapping.tokens.size());
  // The field count now equals the mapping's, so m.field is a valid index here.
  for (size_t i = 0; i < mapping.tokens.size(); ++i) {
    const TokenMapping& m = mapping.tokens[i];
    const std::string_view field = fields[m.field];
    const auto v = to_token(m, field);
    if (!v) {
      // to_token gives nothing both for text that is no number and for a number it refuses;
      // reading the field again tells the two apart.
      double x = 0;
      return m.conversion != Conversion::Match && read_number(field, x) ? LineProblem::OutOfRange : LineProblem::Garbled;
    }
    next[i] = *v;
  }
  values = std::move(next);
  return LineProblem::None;
}

bool parse_packet(std::string_view packet, const Mapping& mapping, std::vector<double>& values, LineCounts& counts) {
  bool any = false;
  while (!packet.empty()) {
    const size_t nl = packet.find('\n');
    const std::string_view line = packet.substr(0, nl);
    packet = nl == std::string_view::npos ? std::string_view() : packet.substr(nl + 1);
    // The separator after the last line leaves nothing to count.
    if (line.empty() && packet.empty()) break;
    const LineProblem p = parse_line(line, mapping, values);
    counts.count(p);
    if (p == LineProblem::OtherMapping) {
      // At most 24 characters are kept, since a foreign line may hold no tab and be thousands of
      // bytes long.
      const std::string_view sig = line.substr(0, std::min<size_t>(line.find(FieldSeparator), 24));
      counts.other_signature = std::string(sig);
    }
    any = any || p == LineProblem::None;
  }
  return any;
}

bool parse_flightgear_packet(std::string_view data) {
  static const Mapping mapping = [] {
    try {
      return load_mapping(default_mapping_path());
    } catch (const MappingError&) {
      return Mapping{};
    }
  }();
  std::vector<double> values;
  LineCounts counts;
  return parse_packet(data, mapping, values, counts);
}

}  // namespace panel::flightgear
