// The gauge kit from the outside, as a maker uses it: the panel and kit
// installed in a prefix of their own (the kit_prefix fixture), `panel new`
// folders built against it with CMake, then checked, probed, drawn alone and
// on the panel headless, and run in the window under a virtual display.
// Also the kit's dial helper, `panel new`'s refusals and `panel tokens`.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "host/aircraft/key_events.h"
#include "host/aircraft/registry.h"
#include "host/evaluate/calibration.h"
#include "kit/dial_scale.h"
#include "kit_project.h"
#include "tests/window/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace panel::kit_test;

// ---- The dial helper: the rows it computes turn the host's needle to the marks' angles.

struct ScaleCase {
  std::string name;
  frame::Point centre;
  std::vector<kit::ScaleMark> marks;
};

template <size_t N>
std::vector<frame::NonlinearityTable> rows_of(frame::Point centre, const std::vector<kit::ScaleMark>& marks) {
  kit::ScaleMark fixed[N];
  for (size_t i = 0; i < N; ++i) fixed[i] = marks[i];
  const auto rows = kit::dial_calibration(centre, fixed);
  return {rows.begin(), rows.end()};
}

std::vector<frame::NonlinearityTable> rows_of(const ScaleCase& c) {
  switch (c.marks.size()) {
    case 2: return rows_of<2>(c.centre, c.marks);
    case 3: return rows_of<3>(c.centre, c.marks);
    case 4: return rows_of<4>(c.centre, c.marks);
  }
  throw std::logic_error("a case of 2 to 4 marks");
}

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class DialScaleHelper : public testing::TestWithParam<ScaleCase> {};

TEST_P(DialScaleHelper, TurnsTheNeedleToEachMarkAndBetween) {
  const ScaleCase& c = GetParam();
  const auto rows = rows_of(c);
  const panel::Calibration calibration(c.centre, rows);
  const double first = c.marks.front().angle_deg;
  for (size_t i = 0; i < c.marks.size(); ++i) {
    SCOPED_TRACE(i);
    // The host's angles are unwrapped from the first row's direction.
    const double expected = panel::Calibration::wrap_deg(first) + (c.marks[i].angle_deg - first);
    EXPECT_NEAR(calibration.angle_for(c.marks[i].value), expected, 0.05);
    if (i + 1 < c.marks.size()) {
      const double middle = c.marks[i].value / 2 + c.marks[i + 1].value / 2;
      EXPECT_NEAR(calibration.angle_for(middle), expected + (c.marks[i + 1].angle_deg - c.marks[i].angle_deg) / 2, 0.05);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, DialScaleHelper,
    testing::Values(ScaleCase{"ThreeQuartersOfATurn", {50, 50}, {{-135, 0}, {135, 500}}},
                    ScaleCase{"FallingValues", {30, 40}, {{-90, 100}, {0, 50}, {90, 0}}},
                    ScaleCase{"PastAFullTurn", {0, 0}, {{0, 0}, {180, 10}, {359, 20}, {540, 30}}},
                    ScaleCase{"BentScale", {68, 12}, {{-150, 0}, {-100, 40}, {60, 100}, {150, 300}}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(DialScaleHelper, RefusesMarksThatDoNotRunClockwise) {
  const kit::ScaleMark backwards[] = {{.angle_deg = 90, .value = 0}, {.angle_deg = -90, .value = 10}};
  EXPECT_ANY_THROW(kit::dial_calibration({0, 0}, backwards));
  const kit::ScaleMark beyond_a_turn[] = {{.angle_deg = 0, .value = 0}, {.angle_deg = 361, .value = 10}};
  EXPECT_ANY_THROW(kit::dial_calibration({0, 0}, beyond_a_turn));
}

// What the panel said on stderr, without the leak checker's closing report
// of the suppressions it used (a rule of dashes, its title, indented rows).
std::string panel_lines(const std::string& err) {
  std::string out;
  size_t at = 0;
  while (at < err.size()) {
    const size_t end = std::min(err.find('\n', at), err.size());
    const std::string line = err.substr(at, end - at);
    const bool report = line.empty() || line.find_first_not_of('-') == std::string::npos ||
                        line.rfind("Suppressions used:", 0) == 0 || line[0] == ' ';
    if (!report) out += line + "\n";
    at = end + 1;
  }
  return out;
}

// ---- The installed panel finds its modules, worker and panels beside its own file.

TEST(InstalledPanel, FindsItsModulesWorkerAndPanelsFromItsOwnPlace) {
  // From a folder of no meaning, through the link on the path.
  const ProgramResult list = run_installed_panel({"list"}, "/");
  ASSERT_EQ(list.status, 0) << list.err;
  const fs::path modules = fs::canonical(kit_prefix()) / "lib/jet-panel/modules";
  const auto installed = std::distance(fs::directory_iterator(modules), fs::directory_iterator());
  EXPECT_NE(list.out.find(std::to_string(installed) + " modules in " + modules.string() + "\n"), std::string::npos) << list.out;
  const std::string png = std::string(KIT_WORK_DIR) + "/installed_panel.png";
  const ProgramResult render = run_installed_panel({"render", "--scenario", kit_prefix() + "/lib/jet-panel/panels/demo_flight.toml", "--at", "1", "--out", png}, "/");
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(panel_lines(render.err), "") << render.err;
}

// ---- The window's script format, where a maker looks for it.

TEST(PanelRunHelp, GivesTheScriptFormat) {
  const ProgramResult r = run_installed_panel({"run", "--help"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* action : {"move X Y", "press [X Y]", "release", "click X Y", "key NAME", "resize W H", "expose",
                             "screenshot FILE", "quit"})
    EXPECT_NE(r.out.find("  " + std::string(action) + " "), std::string::npos) << action;
}

// ---- panel tokens: the host's registry, every entry with unit and meaning.

TEST(PanelTokens, ListsEveryTokenOfTheRegistryAsJson) {
  const ProgramResult r = run_installed_panel({"tokens", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto list = nlohmann::json::parse(r.out);
  const auto registry = panel::variable_registry();
  ASSERT_EQ(list.size(), registry.size());
  for (size_t i = 0; i < registry.size(); ++i) {
    SCOPED_TRACE(registry[i].name);
    EXPECT_EQ(list[i].at("token"), registry[i].token);
    EXPECT_EQ(list[i].at("name"), registry[i].name);
    EXPECT_EQ(list[i].at("meaning"), registry[i].meaning);
    EXPECT_EQ(list[i].at("unit"), registry[i].type == panel::VarType::Integer ? "BCD" : registry[i].unit);
  }
}

TEST(PanelTokens, ListsEveryTokenAsALineOfText) {
  const ProgramResult r = run_installed_panel({"tokens"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const panel::VariableInfo& v : panel::variable_registry()) {
    SCOPED_TRACE(v.name);
    const std::string start = std::to_string(v.token) + std::string(6 - std::to_string(v.token).size() + 1, ' ') + v.name + " ";
    const size_t at = r.out.find("\n" + start);
    ASSERT_NE(at, std::string::npos);
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find(v.meaning), std::string::npos) << line;
  }
}

// ---- panel new: what it refuses, in one line, exit 2, writing nothing.

struct Refusal {
  std::string name;
  std::vector<std::string> args;
  std::string says;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class PanelNewRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(PanelNewRefuses, InOneLine) {
  const Refusal& c = GetParam();
  const fs::path work = fs::path(KIT_WORK_DIR) / "refusals" / c.name;
  fs::remove_all(work);
  fs::create_directories(work / "full");
  std::ofstream(work / "full" / "notes.txt") << "mine\n";
  std::vector<std::string> args{"new"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramResult r = run_installed_panel(args, work.string());
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1) << "something was written";
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, PanelNewRefuses,
    testing::Values(Refusal{"APath", {"gauges/mine", "--kind", "dial"}, "is a path"},
                    Refusal{"CapitalsAndSpaces", {"My Gauge", "--kind", "dial"}, "is not a module name"},
                    Refusal{"LeadingDigit", {"9lives", "--kind", "dial"}, "is not a module name"},
                    Refusal{"UnknownKind", {"mine", "--kind", "knob"}, "not a kind of gauge"},
                    Refusal{"UnknownToken", {"mine", "--kind", "dial", "--token", "99999"}, "no such token"},
                    Refusal{"UnknownTokenName", {"mine", "--kind", "dial", "--token", "warp_factor"}, "no such token"},
                    Refusal{"KeyEventOnADial", {"mine", "--kind", "dial", "--key-event", "pitot_heat"}, "belongs to --kind switch"},
                    Refusal{"ShippedName", {"clock", "--kind", "dial"}, "a shipped module is called so"},
                    Refusal{"NonEmptyFolder", {"mine", "--kind", "lights", "--out", "full"}, "exists and is not empty"},
                    Refusal{"NoKind", {"mine"}, "--kind is required"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// ---- A gauge of each kind, made, built outside the tree and run.

// The probe's report of a module file after actions.
nlohmann::json probe(const std::string& module_file, const std::vector<std::string>& actions) {
  std::vector<std::string> args{"probe", module_file};
  for (const std::string& a : actions) args.insert(args.end(), {"--do", a});
  const ProgramResult r = run_installed_panel(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

Picture read_png(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
  }
  cairo_surface_destroy(s);
  return p;
}

// The share of a rectangle's pixels that differ between two pictures (or
// from one colour).
double share_differing(const Picture& a, const Picture& b, int x0, int y0, int w, int h) {
  int differ = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) differ += a.at(x, y) != b.at(x, y);
  return double(differ) / (w * h);
}
double share_not(const Picture& a, uint32_t rgb, int x0, int y0, int w, int h) {
  int differ = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) differ += a.at(x, y) != rgb;
  return double(differ) / (w * h);
}

// Where panel new places each kind on the shipped layout (panel pixels), and
// what the gauge shows for two values of its token.
struct KindCase {
  std::string kind;
  std::string token;  // its name in the host's registry
  int width, height;  // the gauge's place on the layout
  std::string low, high;  // values of the token
  // What the probe reports of the element that shows the token, at low and high.
  std::function<void(const nlohmann::json& low, const nlohmann::json& high)> expect_shown;
  std::string click;        // a probe click on the gauge ("" for none)
  std::string click_sends;  // the key event that click sends, by name
};

constexpr int PlacedX = 1300, PlacedY = 430;

const nlohmann::json& element(const nlohmann::json& report, int index) { return report.at("elements").at(index); }

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

class KitGauge : public testing::TestWithParam<KindCase> {};

TEST_P(KitGauge, BuildsOutsideTheTreeAndChecksProbesDrawsAndRuns) {
  const KindCase& c = GetParam();
  const MadeGauge g = make_gauge("my_" + c.kind, c.kind);
  ASSERT_EQ(g.made.status, 0) << g.made.err;
  ASSERT_EQ(g.built.status, 0) << g.built.out << g.built.err;
  ASSERT_TRUE(fs::is_regular_file(g.module_file));
  // The folder holds what a maker reads and edits.
  for (const std::string file : {"CMakeLists.txt", "README.md", "NAME.cpp", "NAME_tables.h", "NAME_painter.cpp", "NAME_layout.toml"}) {
    std::string path = file;
    if (const size_t at = path.find("NAME"); at != std::string::npos) path.replace(at, 4, g.name);
    EXPECT_TRUE(fs::is_regular_file(fs::path(g.folder) / path)) << path;
  }
  std::ifstream readme(fs::path(g.folder) / "README.md");
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>(), '\n'), 5);

  // check: no problem found.
  const ProgramResult check = run_installed_panel({"check", g.module_file});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find(": ok: gauge"), std::string::npos) << check.out;
  EXPECT_EQ(panel_lines(check.err), "") << check.err;

  // probe: the token drives what the gauge shows; a click sends its event.
  const panel::VariableInfo* token = panel::find_variable(std::string_view(c.token));
  ASSERT_NE(token, nullptr);
  const std::string t = std::to_string(token->token);
  const auto low = probe(g.module_file, {"set:" + t + "=" + c.low, "update"});
  const auto high = probe(g.module_file, {"set:" + t + "=" + c.high, "update"});
  ASSERT_TRUE(low.contains("elements") && high.contains("elements"));
  c.expect_shown(low, high);
  if (!c.click.empty()) {
    const auto clicked = probe(g.module_file, {"update", "click:" + c.click});
    ASSERT_TRUE(clicked.contains("key_events"));
    ASSERT_FALSE(clicked.at("key_events").empty()) << clicked.dump();
    const panel::KeyEventInfo* sent = panel::find_key_event(c.click_sends);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(clicked.at("key_events")[0].at("id"), sent->id) << clicked.dump();
  }

  // render: the gauge alone, and it looks different at the two values.
  const std::string low_png = g.folder + "/low.png", high_png = g.folder + "/high.png";
  for (const auto& [value, png] : {std::pair{c.low, low_png}, std::pair{c.high, high_png}}) {
    const ProgramResult r = run_installed_panel({"render", g.module_file, "--do", "set:" + t + "=" + value, "--do", "update", "--out", png});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const Picture lo = read_png(low_png), hi = read_png(high_png);
  ASSERT_GT(lo.width, 0);
  ASSERT_EQ(lo.width, hi.width);
  EXPECT_GT(share_differing(lo, hi, 0, 0, lo.width, lo.height), 0.005);

  // The whole panel headless, from the folder's layout: the gauge stands
  // beside the shipped ones, drawn over the panel's paint.
  const std::string panel_png = g.folder + "/panel.png";
  const ProgramResult whole = run_installed_panel(
      {"--modules", g.module_dir, "render", "--layout", g.layout, "--scenario", kit_prefix() + "/share/jet-panel/panels/demo_flight.toml",
       "--at", "5", "--out", panel_png});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(panel_lines(whole.err), "") << whole.err;
  const Picture panel_picture = read_png(panel_png);
  ASSERT_EQ(panel_picture.width, 1600);
  EXPECT_GT(share_not(panel_picture, 0x3A3F44, PlacedX, PlacedY, c.width, c.height), 0.5);
  EXPECT_GT(share_not(panel_picture, 0x3A3F44, 80, 40, 100, 100), 0.5) << "the airspeed indicator beside it";

  // The window, from the folder's layout as the README says: it opens, the
  // gauge is drawn and a click on it is taken.
  std::string error;
  panel::test::VirtualDisplay display;
  if (panel::test::VirtualDisplay::find_server().empty()) GTEST_SKIP() << "no Xvfb for the window";
  ASSERT_TRUE(display.start(1700, 900, error)) << error;
  const int cx = PlacedX + c.width / 2, cy = PlacedY + c.height / 2;
  const std::string script = g.folder + "/script.txt";
  std::ofstream(script) << "0.5 screenshot " << g.folder << "/before.png\n0.6 click " << cx - (c.kind == "buttons" ? 60 : 0)
                        << " " << cy << "\n2.0 screenshot " << g.folder << "/after.png\n2.1 quit\n";
  setenv("DISPLAY", display.name().c_str(), 1);
  const ProgramResult window = run_installed_panel(
      {"--modules", g.module_dir, "run", "--layout", g.layout, "--no-scenario", "--scale", "1", "--script", script});
  unsetenv("DISPLAY");
  ASSERT_EQ(window.status, 0) << window.err;
  const Picture before = read_png(g.folder + "/before.png"), after = read_png(g.folder + "/after.png");
  ASSERT_EQ(before.width, 1600) << "the window at scale 1";
  EXPECT_GT(share_not(before, 0x3A3F44, PlacedX, PlacedY, c.width, c.height), 0.5);
  if (!c.click.empty()) {
    EXPECT_GT(share_differing(before, after, PlacedX, PlacedY, c.width, c.height), 0.01) << "the click changed nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KitGauge,
    testing::Values(
        KindCase{"dial", "airspeed", 150, 150, "250", "500",
                 [](const nlohmann::json& low, const nlohmann::json& high) {
                   // Half way along a scale from -135 to 135 degrees is straight up; the top is 135.
                   const double a = element(low, 1).at("angle");
                   EXPECT_NEAR(a > 180 ? a - 360 : a, 0, 0.1);
                   EXPECT_NEAR(double(element(high, 1).at("angle")), 135, 0.1);
                 },
                 "", ""},
        KindCase{"lights", "on_ground", 120, 60, "0", "1",
                 [](const nlohmann::json& low, const nlohmann::json& high) {
                   EXPECT_EQ(element(low, 1).at("state"), 0);
                   EXPECT_EQ(element(high, 1).at("state"), 1);
                 },
                 "", ""},
        KindCase{"switch", "landing_lights_switch", 60, 66, "0", "1",
                 [](const nlohmann::json& low, const nlohmann::json& high) {
                   EXPECT_EQ(element(low, 1).at("state"), 0);
                   EXPECT_EQ(element(high, 1).at("state"), 1);
                 },
                 "20,22", "landing_lights"},
        KindCase{"buttons", "ap_selected_speed", 180, 80, "120", "340",
                 [](const nlohmann::json& low, const nlohmann::json& high) {
                   EXPECT_EQ(element(low, 1).at("text"), "120");
                   EXPECT_EQ(element(high, 1).at("text"), "340");
                 },
                 "10,20", "ap_speed_down"}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.kind; });

// ---- Mistakes the kit's build refuses, before any file is loaded.

struct BuildMistake {
  std::string name;
  std::string kind;
  SourceEdit edit;
  std::string says;  // in the build's output
};

void PrintTo(const BuildMistake& c, std::ostream* os) { *os << c.name; }

class KitBuildRefuses : public testing::TestWithParam<BuildMistake> {};

TEST_P(KitBuildRefuses, NamingTheMistake) {
  const BuildMistake& c = GetParam();
  const MadeGauge g = make_gauge("mistake_" + c.name, c.kind, {c.edit});
  ASSERT_EQ(g.made.status, 0) << g.made.err;
  EXPECT_NE(g.built.status, 0) << "built although " << c.name;
  EXPECT_NE((g.built.out + g.built.err).find(c.says), std::string::npos) << g.built.out << g.built.err;
  EXPECT_FALSE(fs::exists(g.module_file));
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, KitBuildRefuses,
    testing::Values(
        // A module that never declares its gauge: an undefined symbol fails the link (-z defs).
        BuildMistake{"no_gauge", "lights", {"NAME.cpp", "constinit GaugeHeader frame::ModuleGauge", "constinit GaugeHeader UnusedGauge"},
                     "ModuleGauge"},
        BuildMistake{"anticlockwise_scale", "dial", {"NAME_tables.h", "{.angle_deg = 135,", "{.angle_deg = -150,"},
                     "scale marks must be listed clockwise"}),
    [](const testing::TestParamInfo<BuildMistake>& info) { return info.param.name; });

}  // namespace
