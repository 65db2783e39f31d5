// Helpers shared by the host's tests: where the modules are, running the
// panel command, and probing a module through the real host.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace panel::test {

// The folder of the shipped modules, and of the test fixtures.
std::string module_dir();
std::string test_module_dir();
std::string test_module(const std::string& name);

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the panel command with these arguments (no shell involved).
CommandResult run_panel(const std::vector<std::string>& args);
// The same with the environment changed: "NAME=VALUE" sets a variable,
// a bare "NAME" removes it.
CommandResult run_panel(const std::vector<std::string>& args, const std::vector<std::string>& env_changes);

// Probes a module (a shipped one by name, or a path) through the host.
nlohmann::json probe(const std::string& module, const std::vector<std::string>& actions, bool systems = false);

// A fresh temporary folder for one test.
std::string temp_dir();

}  // namespace panel::test
