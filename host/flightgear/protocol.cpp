/*
 * Turns one Mapping into the settings of both programs: the XML that shapes each line FlightGear
 * sends, and the options that start its stream and the panel's side. The functions keep no state
 * and write no files. The mapping's protocol name ties the XML to the fgfs options, and the caller
 * must give the same address and ports to both option builders.
 */
#include "protocol.h"

#include <cmath>
#include <sstream>

namespace panel::flightgear {

namespace {

// The last return serves only a value outside the enumeration, as every enumerator has its own
// case.
const char* type_name(FieldType t) {
  switch (t) {
    case FieldType::Float: return "float";
    case FieldType::Int: return "int";
    case FieldType::Bool: return "bool";
    case FieldType::String: return "string";
  }
  return "float";
}

// Floats keep enough digits for the finest gauge (a hundredth of a megahertz,
// a fraction of a knot); the others print as FlightGear formats them.
const char* format_of(FieldType t) {
  switch (t) {
    case FieldType::Float: return "%.6f";
    case FieldType::Int: return "%d";
    case FieldType::Bool: return "%d";
    case FieldType::String: return "%s";
  }
  return "%f";
}

}  // namespace

std::string protocol_xml(const Mapping& m) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\"?>\n"
       "<!-- Written by 'panel flightgear protocol' from the panel's mapping; write it again rather than edit it. -->\n"
       "<PropertyList>\n"
       " <generic>\n"
       "  <output>\n"
       "   <binary_mode>false</binary_mode>\n"
       "   <line_separator>newline</line_separator>\n"
       "   <var_separator>tab</var_separator>\n"
       // The mapping's signature first: a property no aircraft fills (an
       // empty text) printed after it.
       "   <chunk>\n"
       "    <name>signature</name>\n"
       "    <type>string</type>\n"
       "    <format>" << m.signature << "%s</format>\n"
       "    <node>/sim/panel-protocol/" << m.protocol_name << "/unset</node>\n"
       "   </chunk>\n";
  // Chunk order is column order: field i lands in column i + 1, behind the signature in column 0,
  // so three fields give four columns. field_types needs an entry for each field, as the same i
  // indexes it.
  for (size_t i = 0; i < m.fields.size(); ++i) {
    std::string names;
    // Several tokens may share a field: tokens A and B on field 2 give the name "A B", and a field
    // no token uses gets an empty one.
    for (const TokenMapping& t : m.tokens)
      if (t.field == i) names += (names.empty() ? "" : " ") + t.name;
    x << "   <chunk>\n"
      << "    <name>" << names << "</name>\n"
      << "    <type>" << type_name(m.field_types[i]) << "</type>\n"
      << "    <format>" << format_of(m.field_types[i]) << "</format>\n"
      << "    <node>" << m.fields[i] << "</node>\n"
      << "   </chunk>\n";
  }
  x << "  </output>\n"
       " </generic>\n"
       "</PropertyList>\n";
  return x.str();
}

std::string fgfs_options(const Mapping& m, const std::string& address, int udp_port, int telnet_port) {
  std::ostringstream o;
  // The rate goes out as a whole number, halves rounded away from zero: 12.5 becomes 13.
  o << "--generic=socket,out," << std::lround(m.rate_hz) << "," << address << "," << udp_port << ",udp," << m.protocol_name
    << " --telnet=socket,bi,10," << address << "," << telnet_port << ",tcp";
  return o.str();
}

std::string panel_options(const std::string& mapping_path, const std::string& aircraft, const std::string& address, int udp_port,
                          int telnet_port) {
  std::ostringstream o;
  o << "--flightgear " << udp_port << " --flightgear-telnet-port " << telnet_port;
  // Compared as text, so only this exact spelling is left out; "localhost" would be written.
  if (address != "127.0.0.1") o << " --flightgear-address " << address;
  if (!mapping_path.empty()) o << " --flightgear-mapping " << mapping_path;
  if (!aircraft.empty()) o << " --flightgear-aircraft " << aircraft;
  return o.str();
}

}  // namespace panel::flightgear
