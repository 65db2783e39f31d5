// The gauge maker's commands: `panel new`, which writes a buildable gauge
// folder from the kit's templates, and `panel tokens`, which lists every
// token the host supplies.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace panel {

enum class GaugeKind { Dial, Lights, Switch, Buttons };

struct NewGaugeOptions {
  std::string name;       // the module's name: lower case letters, digits and _, a letter first
  std::string kind;       // dial, lights, switch or buttons
  std::string token;      // a token's number or name; empty: the kind's own
  std::string key_event;  // switch: the key event a click sends (number or name); empty: the token's own
  std::string out;        // the folder to write; empty: NAME in the current folder
};

struct TokensOptions {
  bool json = false;
};

// One template file of the kit: its path under kit/templates and its text.
struct TemplateFile {
  std::string_view path;
  std::string_view text;
};
// Every template file, built into the program (kit/templates in the source).
std::span<const TemplateFile> template_files();

// The first problem with the options as given on the command line, without
// looking at any file; "" when none.
std::string new_gauge_options_problem(const NewGaugeOptions& o);

// Exit statuses: 0 written, 1 a file could not be written, 2 bad input
// (each told in one line on stderr).
int run_new_gauge(const NewGaugeOptions& o);
int run_tokens(const TokensOptions& o);

}  // namespace panel
