/*
 * Gives tests their module paths, scratch folders and two ways to exercise the host: spawning the
 * panel binary, or calling the probe within the test process. A spawned run gets an edited copy of
 * the environment, writes its output to files in a scratch folder, and is waited for before those
 * files are read back.
 */
#include "support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/probe/probe.h"
#include "scratch_folders.h"

extern char** environ;

namespace panel::test {

std::string module_dir() {
  // The fallback is a relative path, so it depends on the working directory.
  const char* d = std::getenv("PANEL_MODULE_DIR");
  return d ? d : "modules";
}

std::string test_module_dir() {
  const char* d = std::getenv("PANEL_TEST_MODULE_DIR");
  return d ? d : "test_modules";
}

std::string test_module(const std::string& name) { return test_module_dir() + "/" + name + ".so"; }

std::string temp_dir() {
  static int counter = 0;
  // The process id keeps test processes running at once apart, and the counter separates folders
  // within one process.
  auto dir = std::filesystem::temp_directory_path() /
             ("panel-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  // Process ids are reused, so an earlier run may have left a folder of this name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  remove_when_the_test_ends(dir.string());
  return dir.string();
}

static std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

CommandResult run_panel(const std::vector<std::string>& args) { return run_panel(args, {}); }

CommandResult run_panel(const std::vector<std::string>& args, const std::vector<std::string>& env_changes) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    // Whole names are compared, so a change to "PATH" leaves "PATHEXT" alone. A match drops the
    // inherited entry, which is all a bare name needs; the next loop adds the new values.
    for (const std::string& c : env_changes) changed = changed || c.substr(0, c.find('=')) == name;
    if (!changed) env_strings.push_back(entry);
  }
  for (const std::string& c : env_changes)
    if (c.find('=') != std::string::npos) env_strings.push_back(c);
  std::vector<char*> envp;
  // These pointers lead into the strings themselves, so env_strings must not grow or change from
  // here until the spawn.
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = temp_dir();
  const std::string out = dir + "/out", err = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files, unlike pipes, cannot fill up and block the child while the parent sits in waitpid.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_strings{PANEL_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  CommandResult result;
  if (posix_spawn(&pid, PANEL_BINARY, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit keeps its code; death by signal 11 gives 128 + 11 = 139. If the spawn fails,
    // status stays -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after the wait, when the child has finished writing. A file that was never created
  // reads as an empty string.
  result.out = slurp(out);
  result.err = slurp(err);
  std::filesystem::remove_all(dir);
  return result;
}

nlohmann::json probe(const std::string& module, const std::vector<std::string>& actions, bool systems) {
  ProbeOptions options;
  options.module = module;
  options.module_dir = module_dir();
  options.systems = systems;
  options.actions = actions;
  return run_probe(options);
}

}  // namespace panel::test
