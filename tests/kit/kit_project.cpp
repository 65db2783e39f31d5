/*
 * Runs other programs with their output captured, and on top of that creates, edits and builds
 * gauge projects. make_gauge first calls the installed panel, then rewrites sources, then
 * configures and builds with CMake; a program that fails ends the sequence early and leaves its
 * result in the returned MadeGauge, while an edit that does not match throws. Captured output and
 * gauge folders live under KIT_WORK_DIR.
 */
#include "kit_project.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace panel::kit_test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, with no error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again: "a" to "aa" turns "aba" into "aabaa".
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& argv_strings, const std::string& cwd) {
  // As a maker runs it: none of the variables the test programs set to point
  // the host at this build's own folders (PANEL_MODULE_DIR and the like).
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 6) != "PANEL_") env_strings.emplace_back(*e);
  // These pointers refer into env_strings, which must stay unchanged until the spawn; the list has
  // to end with a null.
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  static int counter = 0;
  // The process id separates test programs running at once, the counter successive calls within
  // one.
  const fs::path dir = fs::path(KIT_WORK_DIR) / "output" / (std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::create_directories(dir);
  const std::string out = (dir / "out").string(), err = (dir / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to files rather than pipes, so the child cannot block on a full pipe while waitpid
  // waits for it.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> copies = argv_strings;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramResult result;
  pid_t pid = 0;
  // If the spawn fails, status keeps its initial -1 and both texts come back empty.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code of 3 is returned as 3; death by signal 11 becomes 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = slurp(out);
  result.err = slurp(err);
  fs::remove_all(dir);
  return result;
}

std::string kit_prefix() { return KIT_PREFIX; }
std::string installed_panel() { return kit_prefix() + "/bin/panel"; }

ProgramResult run_installed_panel(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{installed_panel()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, cwd);
}

MadeGauge make_gauge(const std::string& name, const std::string& kind, const std::vector<SourceEdit>& edits,
                     const std::vector<std::string>& new_args) {
  MadeGauge g;
  g.name = name;
  const fs::path folder = fs::path(KIT_WORK_DIR) / "gauges" / name;
  // Remains of an earlier run go first; only the parent is created here, the folder itself is left
  // to panel new.
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  g.folder = folder.string();
  g.module_dir = (folder / "build" / "modules").string();
  g.module_file = g.module_dir + "/" + name + ".so";
  g.layout = (folder / (name + "_layout.toml")).string();

  std::vector<std::string> args{"new", name, "--kind", kind, "--out", g.folder};
  args.insert(args.end(), new_args.begin(), new_args.end());
  g.made = run_installed_panel(args);
  // built.status is still -1 here, which tells "never built" from a failed build.
  if (g.made.status != 0) return g;

  for (const SourceEdit& e : edits) {
    std::string file = e.file;
    replace_all(file, "NAME", name);
    const fs::path path = folder / file;
    std::string text = slurp(path);
    // Checked first because replace_all does nothing when there is no match, and the gauge would
    // then be built unedited.
    if (text.find(e.from) == std::string::npos)
      throw std::runtime_error(path.string() + ": the text to edit is not there: " + e.from);
    replace_all(text, e.from, e.to);
    // The temporary stream closes at the end of this statement, so the text is on file before
    // CMake reads it.
    std::ofstream(path, std::ios::binary) << text;
  }

  // As the README says, with the kit named by its prefix and the build's own tools.
  g.built = run_program({KIT_CMAKE, "-S", g.folder, "-B", g.folder + "/build", "-G", KIT_GENERATOR,
                         "-DCMAKE_MAKE_PROGRAM=" KIT_MAKE_PROGRAM, "-DCMAKE_PREFIX_PATH=" + kit_prefix(),
                         "-DCMAKE_C_COMPILER=" KIT_C_COMPILER, "-DCMAKE_CXX_COMPILER=" KIT_CXX_COMPILER,
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo"});
  if (g.built.status != 0) return g;
  const ProgramResult build = run_program({KIT_CMAKE, "--build", g.folder + "/build", "-j", "2"});
  // Configure returned 0 to get here, so the build's status can replace it while the output is
  // appended.
  g.built.status = build.status;
  g.built.out += build.out;
  g.built.err += build.err;
  return g;
}

}  // namespace panel::kit_test
