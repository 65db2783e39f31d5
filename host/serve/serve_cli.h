// The server's options on a command line: `panel serve` and `panel run --serve`.
#pragma once

#include <CLI/CLI.hpp>

#include "host/serve/serve_options.h"

namespace panel::serve {

// Holds the help text for serving in a browser and binds three server options to a ServeOptions.
// Parsing writes straight into the struct given to add_serve_options, so that struct must outlive
// the parse, and an option left out keeps the struct's default.
inline constexpr const char* ServeHelp =
    "The panel in a browser: open the printed address on a tablet, a phone or another screen.\n"
    "  /                   the whole panel, fitted to the screen at its pixel density\n"
    "  /?gauges=a,b        only those gauges, arranged as on the panel (module names)\n"
    "  /?view=NAME         a group of gauges named by the layout's [[view]] entries\n"
    "  /?scale=S           a fixed scale (device pixels per panel pixel) instead of fitted\n"
    "  /views              every view and gauge as a link, and a QR code of the address on the network\n"
    "A tap is a click, a finger held on a knob keeps turning it, a long press shows what a part is.\n"
    "On an address other than 127.0.0.1 the panel asks for its access token (printed inside the address);\n"
    "requests under another host name or from another page are refused.\n";

// The options beside the window's: --serve-address, --serve-token, --serve-max-clients.
inline void add_serve_options(CLI::App& app, ServeOptions& o) {
  app.add_option("--serve-address", o.address,
                 "The address to listen on (default 127.0.0.1, this machine only; 0.0.0.0: the local network, with a token)");
  // Stays empty unless given; the Server constructor then makes a token if the address needs one.
  // Length and characters are checked by serve_options_problem, not here.
  app.add_option("--serve-token", o.token,
                 "The access token: asked for on an address other than 127.0.0.1 (a random one unless given, printed in the address), and on any address when given");
  // CLI11 turns away a number outside 1 to 256 while parsing; serve_options_problem checks the
  // same range for options that were set another way.
  app.add_option("--serve-max-clients", o.max_devices,
                 "The most devices served at once (default 32); the next is told so")
      ->check(CLI::Range(1, MaxMaxDevices));
}

}  // namespace panel::serve
