// The panel command's command line: its subcommands and options, parsed and
// checked without running anything, so that a bad command line is told in
// one line before any window opens or file is written. main() runs what it
// names; the command line's fuzz target calls only this.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "host/probe/probe.h"
#include "host/window/window.h"

namespace panel {

struct RenderOptions {
  ProbeOptions probe;
  std::string layout;
  std::string scenario;
  double at_s = 0;
  std::string out = "gauge.png";
  double scale = 1.0;
  bool night = false;
  bool all = false;
  bool transparent = false;
  bool at_given = false;  // --at was on the command line
};

class CommandLine {
 public:
  enum class Command { Window, List, Check, Probe, Render };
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
  ProbeOptions probe;
  RenderOptions render;

 private:
  // The first problem of the options the parser accepted; "" when none.
  std::string problem() const;
  CLI::App app_;
  CLI::App* run_ = nullptr;
  CLI::App* list_ = nullptr;
  CLI::App* check_ = nullptr;
  CLI::App* probe_ = nullptr;
  CLI::App* render_ = nullptr;
};

}  // namespace panel
