// The panel command's whole-panel pictures and its answers to bad files.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>

#include "support.h"

namespace panel {
namespace {

// Runs the panel command as a child process and judges it by its exit status, its text on stdout
// and stderr, and the PNG it leaves behind. The picture tests render into a temporary folder, read
// pixels back through cairo and compare day, night and flood-lit brightness. The refusal test
// walks a table of bad inputs and expects status 2 with a single line. The last group starts the
// command through its own fork and exec, so that a descriptor limit applies to the child alone,
// and expects status 1.
std::string shipped(const std::string& name) { return std::string(PANEL_SOURCE_DIR) + "/panels/" + name; }

TEST(RenderCommand, DrawsTheWholePanelAtAMomentOfTheFlight) {
  const std::string dir = test::temp_dir();
  const std::string day = dir + "/day.png", night = dir + "/night.png";
  // Both pairs deduce to the same type, a string and a const char*, which the loop's list needs.
  // An empty second member means that no extra option is passed.
  for (auto [out, extra] : {std::pair{day, ""}, std::pair{night, "--night"}}) {
    std::vector<std::string> args{"render", "--layout", shipped("default_layout.toml"), "--scenario",
                                  shipped("demo_flight.toml"), "--at", "30", "--scale", "0.5", "--out", out,
                                  "--do", "set:13=1", "--do", "fail:21"};
    if (*extra) args.push_back(extra);
    auto r = test::run_panel(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The moment given as 30 comes back with two decimals, so this also shows that --at was read.
    EXPECT_NE(r.out.find("the panel at 30.00 s"), std::string::npos) << r.out;
  }
  cairo_surface_t* d = cairo_image_surface_create_from_png(day.c_str());
  cairo_surface_t* n = cairo_image_surface_create_from_png(night.c_str());
  ASSERT_EQ(cairo_surface_status(d), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(d), 800) << "the layout's 1600 panel pixels at half scale";
  EXPECT_EQ(cairo_image_surface_get_width(n), cairo_image_surface_get_width(d));
  // Night darkens the panel: the mean brightness falls.
  auto mean = [](cairo_surface_t* s) {
    // Cairo may still hold pending drawing; it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(s);
    double sum = 0;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
      // Rows are found by the stride, which may be larger than four bytes times the width. Each
      // pixel is a native 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
      // 7.
      auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
      for (int x = 0; x < w; ++x) sum += ((row[x] >> 16) & 0xFF) + ((row[x] >> 8) & 0xFF) + (row[x] & 0xFF);
    }
    // The three channels are summed, so the result runs from 0 to 765. The comparison below is a
    // ratio, so dividing by three would change nothing: a day mean of 300 demands a night mean
    // under 180.
    return sum / (w * h);
  };
  EXPECT_LT(mean(n), mean(d) * 0.6);
  cairo_surface_destroy(d);
  cairo_surface_destroy(n);
  std::filesystem::remove_all(dir);
}

// The top-left pixel of a picture as 0xRRGGBB.
uint32_t corner_rgb(const std::string& png) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // A fatal assertion cannot be used in a function that returns a value, so the failure is
  // recorded and the function carries on.
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
  cairo_surface_flush(s);
  // The pixel data may be read only from a good surface. After a failed load white is returned,
  // which also breaks the darkness checks of the callers; the mask drops the unused or alpha byte.
  const uint32_t rgb = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS
                           ? *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s)) & 0xFFFFFF
                           : 0xFFFFFF;
  cairo_surface_destroy(s);
  return rgb;
}

TEST(RenderCommand, SingleGaugesAndSheetsAreDarkAroundTheGaugesAtNight) {
  const std::string dir = test::temp_dir();
  struct Case {
    std::vector<std::string> args;
  } cases[] = {{{"render", "radio_panel"}}, {{"render", "--all"}}};
  for (const Case& k : cases) {
    uint32_t corner[2] = {};
    // The loop index is both the switch for --night and the slot in corner: 0 holds the day
    // colour, 1 the night colour.
    for (int night = 0; night < 2; ++night) {
      std::vector<std::string> args = k.args;
      const std::string out = dir + (night ? "/night.png" : "/day.png");
      args.insert(args.end(), {"--out", out});
      if (night) args.push_back("--night");
      auto r = test::run_panel(args);
      ASSERT_EQ(r.status, 0) << r.err;
      corner[night] = corner_rgb(out);
    }
    SCOPED_TRACE(k.args.back());
    EXPECT_GT(corner[0] & 0xFF, 0x18u) << "by day the panel's paint";
    for (int shift : {16, 8, 0}) {
      EXPECT_LE((corner[1] >> shift) & 0xFF, 0x10u) << std::hex << corner[1];
      // Both bounds must hold on every channel, and the division is by integers. A day channel of
      // 48 allows a night value of at most 15, while one of 54 gives 18, so there the fixed limit
      // of 16 decides.
      EXPECT_LT((corner[1] >> shift) & 0xFF, ((corner[0] >> shift) & 0xFF) / 3) << std::hex << corner[1];
    }
  }
  std::filesystem::remove_all(dir);
}

// --night-flood draws the night with the flood light: around a single gauge,
// and in a sheet of every gauge, the panel's paint is darker than by day,
// lighter than the plain night, and the plain night again at level 0.
TEST(RenderCommand, TheNightFloodLevelLightsThePaintAroundTheGauges) {
  const std::string dir = test::temp_dir();
  for (const std::vector<std::string>& what : {std::vector<std::string>{"render", "radio_panel"}, {"render", "--all"}}) {
    SCOPED_TRACE(what.back());
    // Every call overwrites the same flood.png, so the corner is read back before the next call
    // runs.
    auto corner_of = [&](const std::vector<std::string>& lighting) {
      std::vector<std::string> args = what;
      const std::string out = dir + "/flood.png";
      args.insert(args.end(), {"--out", out});
      args.insert(args.end(), lighting.begin(), lighting.end());
      auto r = test::run_panel(args);
      EXPECT_EQ(r.status, 0) << r.err;
      return corner_rgb(out);
    };
    // The level is given without --night for off and half, and with it for full. Equality of off
    // and night therefore shows that --night-flood alone already selects night lighting.
    const uint32_t day = corner_of({}), night = corner_of({"--night"}), off = corner_of({"--night-flood", "0"}),
                   half = corner_of({"--night-flood", "0.5"}), full = corner_of({"--night", "--night-flood", "1"});
    EXPECT_EQ(off, night);
    for (int shift : {16, 8, 0}) {
      auto c = [shift](uint32_t rgb) { return (rgb >> shift) & 0xFF; };
      EXPECT_LT(c(night), c(half)) << std::hex << half;
      EXPECT_LT(c(half), c(full)) << std::hex << full;
      EXPECT_LT(c(full), c(day)) << std::hex << full;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(RenderCommand, RefusesBadFilesAndOptionsWithOneLine) {
  const std::string dir = test::temp_dir();
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before the command reads it. The gauge table has no module and starts on the fifth line,
  // hence the :5 expected below.
  std::ofstream(dir + "/bad_layout.toml") << "[panel]\nwidth = 100\nheight = 100\nbackground = \"#202020\"\n[[gauge]]\nx = 1\n";
  std::ofstream(dir + "/bad_flight.toml") << "duration_s = 10\n[[event]]\nt = 1\nkey = \"no_such_key\"\n";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"render", "--layout", dir + "/bad_layout.toml", "--out", dir + "/x.png"}, dir + "/bad_layout.toml:5"},
      {{"render", "--scenario", dir + "/bad_flight.toml", "--out", dir + "/x.png"}, dir + "/bad_flight.toml:"},
      {{"render", "--layout", dir + "/missing.toml", "--out", dir + "/x.png"}, "missing.toml"},
      {{"render", "--at", "-1"}, "--at"},
      {{"render", "--scale", "0"}, "--scale"},
      {{"render", "pitot_heat", "--layout", dir + "/bad_layout.toml"}, "not both"},
      {{"render", "--do", "click:1,2", "--out", dir + "/x.png"}, "a whole panel takes set, fail, repair and select"},
      {{"render", "--do", "set:x=1", "--out", dir + "/x.png"}, "TOKEN must be"},
      {{"render", "--night-flood", "1.5", "--out", dir + "/x.png"}, "--night-flood: 1.5 is not a level between 0 (off) and 1 (full)"},
      {{"render", "radio_panel", "--night-flood", "-0.1", "--out", dir + "/x.png"}, "--night-flood: -0.1 is not a level"},
      {{"render", "--all", "--night-flood", "nan", "--out", dir + "/x.png"}, "--night-flood: nan is not a level"},
      {{"render", "--night-flood", "bright", "--out", dir + "/x.png"}, "--night-flood"},
      {{"render", "--night-flood"}, "--night-flood"},
      {{"run", "--night-flood", "2"}, "--night-flood: 2 is not a level"},
  };
  for (const Case& k : cases) {
    auto r = test::run_panel(k.args);
    EXPECT_EQ(r.status, 2) << k.says << ": " << r.err;
    // Exactly one newline means one finished line: neither silence nor a second message passes.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
  }
  std::filesystem::remove_all(dir);
}

// ---- Short of resources ----------------------------------------------------------------------

struct ShortageCase {
  // Also used as the test's name in the instantiation below, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> args;  // {dir}: a folder for the picture; {modules}: the module folder
  int open_files;                 // the command's limit on open descriptors
  // An empty text is found in any output, so such a case makes no demand on stdout.
  const char* out;                // what it still says on stdout
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

class ShortOfDescriptors : public testing::TestWithParam<ShortageCase> {};

std::string file_text(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The panel command run with at most `open_files` descriptors open at once
// (its own limit, set in the child before the command starts).
test::CommandResult run_panel_with_open_files(const std::vector<std::string>& args, int open_files, const std::string& dir) {
  // Output goes to files rather than pipes, so the parent can simply wait: the child cannot block
  // on a full pipe that nobody reads.
  const std::string out = dir + "/out", err = dir + "/err";
  std::vector<std::string> argv_strings{PANEL_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_strings, so they are taken only once that vector is complete;
  // growing it later would leave them dangling.
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  test::CommandResult r;
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and buffered output copied from the test process. The codes
    // 126 and 127 differ from the expected 1, so a failed setup is not taken for a refusal.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    close(o);
    close(e);
    // Lowering the limit does not close what is already open, and inherited descriptors would use
    // up the few slots. After this loop only 0, 1 and 2 remain; closing an unused number merely
    // fails.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    rlimit limit{};
    // The current values are read first so that the hard limit is kept and only the soft one
    // changes.
    getrlimit(RLIMIT_NOFILE, &limit);
    // The limit is one above the highest number a new descriptor may get, and it survives the
    // exec. With 5, only 3 and 4 are free beside the standard three; with 20, 3 to 19 are.
    limit.rlim_cur = rlim_t(open_files);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    execv(PANEL_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  // A failed fork or a child ended by a signal gives -1, so a crash cannot pass for the expected
  // status 1.
  r.status = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = file_text(out);
  r.err = file_text(err);
  return r;
}

// A command that has to refuse gauges because it ran out of descriptors does
// what it can (the other gauges drawn, the picture written), tells each
// refusal in its line, and ends with status 1: it did less than it was asked.
TEST_P(ShortOfDescriptors, RefusesWhatItMustTellsEachAndEndsWithAFailure) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime checks memory through a pipe: in a process with
  // no descriptor to spare, UndefinedBehaviorSanitizer reports sound objects
  // as broken and stops the command. The optimised build runs these cases.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  const ShortageCase& c = GetParam();
  const std::string dir = test::temp_dir();
  std::vector<std::string> args;
  for (std::string a : c.args) {
    // The 5 here and the 9 below are the lengths of the placeholders. Only the first occurrence in
    // an argument is replaced: {dir}/x.png becomes the folder's path followed by /x.png.
    if (const size_t at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir);
    if (const size_t at = a.find("{modules}"); at != std::string::npos) a.replace(at, 9, test::module_dir());
    args.push_back(a);
  }
  const test::CommandResult r = run_panel_with_open_files(args, c.open_files, dir);
  EXPECT_EQ(r.status, 1) << r.err;
  std::istringstream lines(r.err);
  int refused = 0;
  // The count rises with every line on stderr and each must carry the system's text for EMFILE, so
  // an unrelated message fails the test.
  for (std::string line; std::getline(lines, line); ++refused)
    EXPECT_NE(line.find("Too many open files"), std::string::npos) << line;
  EXPECT_GT(refused, 0) << "each refusal is told";
  EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  // Some cases ask for no picture, and a refused gauge may leave none. If the file exists, though,
  // it must load as a complete PNG.
  if (std::filesystem::exists(dir + "/x.png")) {
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir + "/x.png").c_str());
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShortOfDescriptors,
    testing::Values(ShortageCase{"RenderThePanel", {"render", "--out", "{dir}/x.png"}, 20, "the panel at 0.00 s drawn into"},
                    ShortageCase{"RenderEveryGauge", {"render", "--all", "--out", "{dir}/x.png"}, 20, "gauges drawn into"},
                    ShortageCase{"RenderOneGauge", {"render", "pitot_heat", "--out", "{dir}/x.png"}, 5, ""},
                    ShortageCase{"Probe", {"probe", "pitot_heat"}, 5, ""},
                    ShortageCase{"List", {"list"}, 5, " refused"},
                    ShortageCase{"Check", {"check", "{modules}/pitot_heat.so"}, 5, ""}),
    [](const testing::TestParamInfo<ShortageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panel
