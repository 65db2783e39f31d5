// The panel command's command line: its subcommands and options, parsed and
// checked without running anything, so that a bad command line is told in
// one line before any window opens or file is written. main() runs what it
// names; the command line's fuzz target calls only this.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "host/cli/kit_commands.h"
#include "host/flightgear/link_options.h"
#include "host/probe/probe.h"
#include "host/serve/serve_loop.h"
#include "host/window/window.h"

namespace panel {

// The scales a headless picture may be drawn at, device pixels per gauge pixel.
inline constexpr double MinRenderScale = 1.0 / 16, MaxRenderScale = 16;

struct RenderOptions {
  ProbeOptions probe;
  std::string layout;
  std::string scenario;
  double at_s = 0;
  std::string out = "gauge.png";
  double scale = 1.0;
  bool night = false;
  double night_flood = 0;  // the panel's flood light at night, 0 (off) to 1 (full); given, it draws the night
  bool all = false;
  bool transparent = false;
  bool at_given = false;  // --at was on the command line
  bool flightgear = false;        // the whole panel as FlightGear's first line shows it
  flightgear::LinkOptions flightgear_link;
  double flightgear_wait_s = 10;   // how long to wait for that line
};

// `panel probe --flightgear`: what the placed gauges show from the live source.
struct LiveProbeOptions {
  bool on = false;
  flightgear::LinkOptions link;
  std::string layout;             // empty: the shipped default layout
  std::vector<std::string> gauges;  // module names; empty: every placed gauge
  double for_s = 0;               // 0: one report; else JSON lines for this long
  double every_s = 1;             // between lines
  double wait_s = 10;             // for FlightGear's first line
};

// `panel flightgear protocol`: the protocol file FlightGear reads.
struct ProtocolOptions {
  std::string mapping;  // empty: the shipped mapping
  std::string aircraft; // the aircraft profile laid over it; empty: none
  std::string out;      // empty: NAME.xml in the current folder
  std::string address = "127.0.0.1";
  int udp_port = 0;     // 0: the mapping's
  int telnet_port = 0;  // 0: the mapping's
};

class CommandLine {
 public:
  enum class Command { Window, List, Check, Probe, Render, FlightgearProtocol, NewGauge, Tokens, Serve };
  static constexpr int Proceed = -1;

  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Parses argv. Returns Proceed when the command is to run; otherwise the
  // exit status (0 after --help, written to `out`; 2 after a parse error or
  // an option out of range, told in one line on `err`).
  int parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

  Command command = Command::Window;
  std::string module_dir;
  WindowOptions window;
  std::vector<std::string> check_files;
  bool check_strict = false;  // check: warnings refuse, as problems do
  ProbeOptions probe;
  LiveProbeOptions live_probe;
  bool probe_in_process = false;  // probe --in-process
  RenderOptions render;
  ProtocolOptions protocol;
  NewGaugeOptions new_gauge;
  TokensOptions tokens;
  serve::ServeCommandOptions serve;  // panel serve; its `serve` options also serve `run --serve`

 private:
  void add_serve_command();
  // The first problem of the options the parser accepted; "" when none.
  std::string problem() const;
  CLI::App app_;
  CLI::App* run_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* check_ = nullptr;
  CLI::App* probe_ = nullptr;
  CLI::App* render_ = nullptr;
  CLI::Option* render_flightgear_ = nullptr;
  CLI::Option* probe_flightgear_ = nullptr;
  std::vector<std::string> probe_modules_;
  CLI::App* protocol_ = nullptr;
  CLI::App* new_ = nullptr;
  CLI::App* tokens_ = nullptr;
  CLI::App* serve_ = nullptr;
  CLI::Option* serve_flightgear_ = nullptr;
};

}  // namespace panel
