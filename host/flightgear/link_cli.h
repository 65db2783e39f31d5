// The FlightGear options on a command line, the same on every command that
// takes them.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "link_options.h"

namespace panel::flightgear {

// Adds the options to `app`; returns --flightgear, whose count says whether
// FlightGear was asked for. `what` tells what --flightgear does there.
inline CLI::Option* add_link_options(CLI::App& app, LinkOptions& o, const std::string& what) {
  CLI::Option* on = app.add_option("--flightgear", o.udp_port, what + " (PORT: the lines' UDP port; default the mapping's, 5500)")
                        ->expected(0, 1)
                        ->check(CLI::Range(0, 65535));
  app.add_option("--flightgear-telnet-port", o.telnet_port,
                 "FlightGear's property server's port, where clicks go and the aircraft is asked what it has (default the "
                 "mapping's, 5501)")
      ->check(CLI::Range(1, 65535));
  app.add_option("--flightgear-address", o.address,
                 "The address to listen on for the lines and to find the property server at (default 127.0.0.1)");
  app.add_option("--flightgear-mapping", o.mapping, "The FlightGear mapping (default: the shipped panels/flightgear/mapping.toml)");
  app.add_option("--flightgear-aircraft", o.aircraft,
                 "The aircraft profile laid over the mapping (NAME.toml beside it, such as c172p; default: none)");
  return on;
}

// The first --flightgear-... option given without --flightgear, or "".
inline std::string stray_link_option(const CLI::App& app) {
  if (app.count("--flightgear")) return "";
  for (const char* name : {"--flightgear-telnet-port", "--flightgear-address", "--flightgear-mapping", "--flightgear-aircraft"})
    if (app.count(name)) return name;
  return "";
}

}  // namespace panel::flightgear
