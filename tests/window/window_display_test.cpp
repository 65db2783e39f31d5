// The whole window under a virtual X server: started as a child program with
// a script of mouse and key actions, its screenshots compared with what a
// headless panel in the same state draws.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "host/aircraft/keys.h"
#include "host/compose/panel_design.h"
#include "host/compose/panel_session.h"
#include "host/window/letterbox.h"
#include "host/window/window_step.h"
#include "tests/bad_output_cases.h"
#include "virtual_display.h"
#include "window_pictures.h"

namespace panel {
namespace {

using test::Image;

constexpr int ScreenWidth = 1280, ScreenHeight = 800;
// The window's bars, as the window paints them.
constexpr uint32_t LetterboxColour = 0x101214;

std::string shipped_layout() {
  const std::string layout = std::string(PANEL_SOURCE_PANELS) + "/default_layout.toml";
  return std::filesystem::exists(layout) ? layout : std::string();
}

// The panel every test shows: the shipped layout (or every module in rows),
// the aircraft parked, the flight paused, so that a moment of it is the same
// in the window and in the headless reference.
PanelSessionOptions panel_options(double scale, Lighting lighting, const std::string& layout, const std::string& module_dir = {}) {
  PanelSessionOptions o;
  o.module_dir = module_dir;
  o.layout_path = layout;
  o.scale = scale;
  o.lighting = lighting;
  return o;
}

// Parked: no flight and the clock stopped; otherwise the flight the test names.
std::vector<std::string> panel_args(const std::string& layout, bool parked = true) {
  std::vector<std::string> args = {WINDOW_RUNNER};
  if (parked) args.insert(args.end(), {"--no-scenario", "--paused"});
  if (!layout.empty()) {
    args.push_back("--layout");
    args.push_back(layout);
  }
  return args;
}

// A headless panel in the state the window is in.
class Reference {
 public:
  explicit Reference(double scale, Lighting lighting = Lighting::Day, const std::string& layout = shipped_layout(),
                     const std::string& module_dir = {})
      : session_(panel_options(scale, lighting, layout, module_dir)) {
    step();
  }
  PanelView& view() { return session_.view(); }
  void step() { step_panel(session_, {.paused = true, .time_scale = 1}, 1.0 / 18); }
  // A click as the window makes it from a panel point: through the window's
  // whole pixels, one update between press and release.
  void click(const Letterbox& box, double px, double py) {
    const double fx = std::lround(px * box.scale + box.x) - box.x, fy = std::lround(py * box.scale + box.y) - box.y;
    view().press(fx, fy);
    step();
    view().release();
    step();
  }
  Image frame() {
    view().draw(true);
    return test::image_of(view().frame());
  }
  Image frame_with_outlines() {
    view().draw(true);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view().frame_width(), view().frame_height());
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, view().frame(), 0, 0);
    cairo_paint(cr);
    view().draw_hotspots(cr);
    cairo_destroy(cr);
    Image image = test::image_of(copy);
    cairo_surface_destroy(copy);
    return image;
  }

 private:
  PanelSession session_;
};

// The panel with no gauge on it, as the same layout paints it.
Image bare_panel(double scale) {
  const std::string layout = shipped_layout();
  PanelDesign design = layout.empty() ? design_of_all_modules(default_module_dir()) : design_from_layout(load_layout(layout));
  design.gauges.clear();
  Host host(with_panel_behaviour(make_simulated_aircraft()));
  PanelView view(host, design, default_module_dir());
  view.set_scale(scale);
  view.draw(true);
  return test::image_of(view.frame());
}

// A panel point over no gauge, where the pointer can rest without a tooltip.
void quiet_point(PanelView& view, double& px, double& py) {
  for (double y = 2; y < view.height(); y += 4)
    for (double x = 2; x < view.width(); x += 4) {
      double gx = 0, gy = 0;
      if (!view.gauge_at(x * view.scale(), y * view.scale(), gx, gy)) {
        px = x;
        py = y;
        return;
      }
    }
  FAIL() << "every point of the panel is covered by a gauge";
}

// The centre of a module's first clickable area, in panel pixels.
bool switch_point(PanelView& view, const std::string& module, double& px, double& py) {
  for (const auto& p : view.gauges()) {
    if (p->module->name() != module) continue;
    const frame::Size bg = p->module->background_size();
    for (const ResolvedArea& a : p->gauge->mouse().areas()) {
      if (!a.child) continue;
      px = p->x + (a.x + a.width / 2) * p->width / bg.width;
      py = p->y + (a.y + a.height / 2) * p->height / bg.height;
      return true;
    }
  }
  return false;
}

// Where a module's gauge stands in the frame, in device pixels.
PanelView::Rect gauge_rect(PanelView& view, const std::string& module) {
  for (const auto& p : view.gauges())
    if (p->module->name() == module) return view.device_rect(*p);
  return {0, 0, 0, 0};
}

class WindowOnDisplay : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (test::VirtualDisplay::find_server().empty()) return;
    display_ = new test::VirtualDisplay;
    if (!display_->start(ScreenWidth, ScreenHeight, display_error_)) {
      delete display_;
      display_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (test::VirtualDisplay::find_server().empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(display_, nullptr) << display_error_;
    folder_ = test::new_temp_folder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  std::string picture_path(int n) const { return folder_ + "/shot" + std::to_string(n) + ".png"; }

  // Runs the window with this script and extra options; every "shotN.png" of
  // the script is written into the test's folder.
  test::ChildResult run(const std::string& script, std::vector<std::string> extra = {}, const std::string& cwd = {},
                        const std::string& layout = shipped_layout(), bool parked = true) {
    const std::string script_path = folder_ + "/window.script";
    std::string text;
    // Pictures land in the test's folder.
    for (size_t at = 0, next = 0; at < script.size(); at = next) {
      next = script.find("screenshot ", at);
      if (next == std::string::npos) next = script.size();
      else next += std::string("screenshot ").size();
      text += script.substr(at, next - at);
      if (next < script.size()) text += folder_ + "/";
    }
    std::ofstream(script_path) << text;
    std::vector<std::string> args = panel_args(layout, parked);
    args.push_back("--script");
    args.push_back(script_path);
    args.insert(args.end(), extra.begin(), extra.end());
    test::ChildOptions options;
    options.env = {"DISPLAY=" + display_->name(), "SDL_VIDEODRIVER=x11"};
    if (software_renderer_) options.env.push_back("SDL_RENDER_DRIVER=software");
    if (!presentation_.empty()) options.env.push_back("PANEL_PRESENT=" + presentation_);
    options.unset = {"WAYLAND_DISPLAY"};
    options.cwd = cwd;
    options.timeout_s = 180;
    test::ChildResult r = test::run_child(args, options);
    EXPECT_FALSE(r.timed_out) << "the window did not close";
    EXPECT_EQ(r.signal, 0) << "the window ended by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  Image picture(int n) {
    Image image = test::load_png(picture_path(n));
    EXPECT_FALSE(image.empty()) << picture_path(n) << " was not written";
    return image;
  }

  // The window's picture split into the panel's frame (checked against the
  // letterbox) and the bars around it.
  Image frame_of(const Image& window, Letterbox& box, double panel_w, double panel_h) {
    box = fit_panel(panel_w, panel_h, window.width, window.height);
    Image inner = test::crop(window, box.x, box.y, box.width, box.height);
    long off_bars = 0;
    for (int y = 0; y < window.height; ++y)
      for (int x = 0; x < window.width; ++x) {
        const bool inside = x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
        if (!inside && window.at(x, y) != LetterboxColour) ++off_bars;
      }
    EXPECT_EQ(off_bars, 0) << "the bars beside the panel are plain";
    return inner;
  }

  static test::VirtualDisplay* display_;
  static std::string display_error_;
  std::string folder_;
  bool software_renderer_ = false;
  std::string presentation_;  // "renderer" or "surface"; empty: as the window chooses
};

test::VirtualDisplay* WindowOnDisplay::display_ = nullptr;
std::string WindowOnDisplay::display_error_;

// The panel's size in panel pixels and a quiet point, from a headless panel.
struct PanelFacts {
  double width = 0, height = 0;
  double quiet_x = 0, quiet_y = 0;
};

PanelFacts panel_facts() {
  Reference r(1.0);
  PanelFacts f;
  f.width = r.view().width();
  f.height = r.view().height();
  quiet_point(r.view(), f.quiet_x, f.quiet_y);
  return f;
}

std::string move_line(double t, double x, double y) {
  return std::to_string(t) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

struct ScaleCase {
  const char* name;
  double window_scale;
  const char* presentation;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class WindowScreenshot : public WindowOnDisplay, public testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScreenshot, ShowsThePanelAsAHeadlessPanelDrawsIt) {
  const PanelFacts f = panel_facts();
  presentation_ = GetParam().presentation;
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.5 screenshot shot0.png\n0.5 quit\n",
      {"--scale", std::to_string(GetParam().window_scale)});
  const Image window = picture(0);
  ASSERT_FALSE(window.empty());
  // The window opened at the asked size, fitted to the screen.
  const double fit = std::min({1.0, 0.95 * ScreenWidth / (f.width * GetParam().window_scale),
                               0.95 * ScreenHeight / (f.height * GetParam().window_scale)});
  EXPECT_NEAR(window.width, f.width * GetParam().window_scale * fit, 1.0);
  EXPECT_NEAR(window.height, f.height * GetParam().window_scale * fit, 1.0);

  Letterbox box;
  const Image shown = frame_of(window, box, f.width, f.height);
  Reference reference(box.scale);
  const Image expected = reference.frame();
  const test::Difference d = test::difference(shown, expected);
  EXPECT_TRUE(d.none()) << d.count << " pixels differ, within (" << d.x0 << ", " << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";

  // The gauges stand where the layout puts them: most of them paint their
  // place (a lamp that is off may show nothing of itself).
  const Image bare = bare_panel(box.scale);
  ASSERT_EQ(bare.width, shown.width);
  size_t painting = 0;
  for (const auto& p : reference.view().gauges()) {
    const PanelView::Rect r = reference.view().device_rect(*p);
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y), x1 = std::min(shown.width, r.x + r.w), y1 = std::min(shown.height, r.y + r.h);
    if (!test::difference(test::crop(shown, x0, y0, x1 - x0, y1 - y0), test::crop(bare, x0, y0, x1 - x0, y1 - y0)).none()) ++painting;
  }
  EXPECT_GE(painting * 2, reference.view().gauges().size());
  EXPECT_GT(painting, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScreenshot,
                         testing::Values(ScaleCase{"FullIntoTheWindowSurface", 1.0, "surface"},
                                         ScaleCase{"SmallerIntoTheWindowSurface", 0.55, "surface"},
                                         ScaleCase{"FullThroughARenderer", 1.0, "renderer"},
                                         ScaleCase{"SmallerThroughARenderer", 0.55, "renderer"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResizeCase {
  const char* name;
  int width, height;  // screen points
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class WindowResize : public WindowOnDisplay, public testing::WithParamInterface<ResizeCase> {};

TEST_P(WindowResize, DrawsThePanelAfreshAtTheNewSizeWithBarsWhereItDoesNotFit) {
  const PanelFacts f = panel_facts();
  const ResizeCase& c = GetParam();
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.2 resize " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n" +
      move_line(0.3, f.quiet_x, f.quiet_y) + "0.6 screenshot shot0.png\n0.6 quit\n");
  const Image window = picture(0);
  ASSERT_EQ(window.width, c.width);
  ASSERT_EQ(window.height, c.height);
  Letterbox box;
  const Image shown = frame_of(window, box, f.width, f.height);
  EXPECT_TRUE(box.width == c.width || box.height == c.height) << "the panel fills the window one way";
  Reference reference(box.scale);
  const test::Difference d = test::difference(shown, reference.frame());
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the panel drawn at " << box.scale;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResize,
                         testing::Values(ResizeCase{"Narrow", 640, 600}, ResizeCase{"Wide", 1200, 300}, ResizeCase{"Large", 1260, 780}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
  const char* module;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.module; }

class WindowClick : public WindowOnDisplay, public testing::WithParamInterface<SwitchCase> {};

TEST_P(WindowClick, AClickOnASwitchFlipsItInTheNextScreenshot) {
  const PanelFacts f = panel_facts();
  double sx = 0, sy = 0;
  {
    Reference probe(1.0);
    ASSERT_TRUE(switch_point(probe.view(), GetParam().module, sx, sy)) << GetParam().module << " is not on the panel";
  }
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.3 screenshot shot0.png\n" + "0.5 click " + std::to_string(sx) + " " +
      std::to_string(sy) + "\n" + move_line(0.7, f.quiet_x, f.quiet_y) + "1.0 screenshot shot1.png\n1.0 quit\n");
  Letterbox box;
  const Image before = frame_of(picture(0), box, f.width, f.height);
  const Image after = frame_of(picture(1), box, f.width, f.height);

  Reference reference(box.scale);
  EXPECT_TRUE(test::difference(before, reference.frame()).none());
  reference.click(box, sx, sy);
  const test::Difference d = test::difference(after, reference.frame());
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the clicked panel";

  const test::Difference changed = test::difference(before, after);
  ASSERT_FALSE(changed.none()) << "the click changed nothing";
  const PanelView::Rect r = gauge_rect(reference.view(), GetParam().module);
  EXPECT_GE(changed.x0, r.x);
  EXPECT_GE(changed.y0, r.y);
  EXPECT_LE(changed.x1, r.x + r.w);
  EXPECT_LE(changed.y1, r.y + r.h);
}

INSTANTIATE_TEST_SUITE_P(Switches, WindowClick,
                         testing::Values(SwitchCase{"pitot_heat"}, SwitchCase{"landing_lights"}, SwitchCase{"landing_gear"}),
                         [](const auto& info) { return std::string(info.param.module); });

// In flight, a click on the gear handle raises the gear: the green lamps give
// way to the red ones while it travels, and all go dark once it is up.
TEST_F(WindowOnDisplay, AClickOnTheGearHandleInFlightMovesTheGearAndTheLampsFollow) {
  const std::string flight = folder_ + "/airborne.toml";
  std::ofstream(flight) << "duration_s = 60\nloop = false\n"
                           "[[event]]\nt = 0\nset = \"altitude\"\nvalue = 3000\n"
                           "[[event]]\nt = 0\nset = \"airspeed\"\nvalue = 200\n";
  const PanelFacts f = panel_facts();
  double hx = 0, hy = 0;
  {
    Reference probe(1.0);
    ASSERT_TRUE(switch_point(probe.view(), "landing_gear", hx, hy)) << "the gear is not on the panel";
  }
  // The right leg, the slowest, takes 7.6 s: red from about 1 s after the click until about 6.8 s.
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.5 screenshot shot0.png\n" + "1.0 click " + std::to_string(hx) + " " +
          std::to_string(hy) + "\n" + move_line(1.2, f.quiet_x, f.quiet_y) + "4.0 screenshot shot1.png\n" +
          "11.0 screenshot shot2.png\n11.0 quit\n",
      {"--scenario", flight}, {}, shipped_layout(), false);

  Letterbox box;
  const Image shots[] = {frame_of(picture(0), box, f.width, f.height), frame_of(picture(1), box, f.width, f.height),
                         frame_of(picture(2), box, f.width, f.height)};
  Reference reference(box.scale);
  const PanelView::Rect r = gauge_rect(reference.view(), "landing_gear");
  // The lamps' colour, averaged over a few pixels below and right of each
  // lamp's centre (its highlight lies at the upper left).
  auto lamps = [&](const Image& shot) {
    std::string seen;
    for (auto [lx, ly] : {std::pair{15.0, 42.0}, std::pair{43.0, 26.0}, std::pair{72.0, 42.0}}) {
      const int cx = int(r.x + (lx + 2.5) * r.w / 98), cy = int(r.y + (ly + 2.5) * r.h / 124);
      int red = 0, green = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint32_t p = shot.at(cx + dx, cy + dy);
          red += int((p >> 16) & 0xFF);
          green += int((p >> 8) & 0xFF);
        }
      seen += green > 9 * 150 && green > red + 9 * 60 ? 'g' : red > 9 * 150 && red > green + 9 * 60 ? 'r' : '-';
    }
    return seen;
  };
  EXPECT_EQ(lamps(shots[0]), "ggg") << "down and locked before the click";
  EXPECT_EQ(lamps(shots[1]), "rrr") << "in transit";
  EXPECT_EQ(lamps(shots[2]), "---") << "up and locked";
}

TEST_F(WindowOnDisplay, ATooltipShowsAfterThePointerRestsOnAGauge) {
  const PanelFacts f = panel_facts();
  double sx = 0, sy = 0;
  {
    Reference probe(1.0);
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  run(move_line(0.1, sx, sy) + "0.4 screenshot shot0.png\n1.2 screenshot shot1.png\n1.2 quit\n");
  Letterbox box;
  const Image early = frame_of(picture(0), box, f.width, f.height);
  const Image late = frame_of(picture(1), box, f.width, f.height);
  Reference reference(box.scale);
  const Image expected = reference.frame();
  EXPECT_TRUE(test::difference(early, expected).none()) << "no tooltip before the pointer has rested";
  const test::Difference tip = test::difference(late, expected);
  ASSERT_FALSE(tip.none()) << "no tooltip after resting";
  // The tooltip stands by the pointer.
  const double px = sx * box.scale, py = sy * box.scale;
  const double gap_x = std::max({0.0, tip.x0 - px, px - tip.x1}), gap_y = std::max({0.0, tip.y0 - py, py - tip.y1});
  EXPECT_LT(std::hypot(gap_x, gap_y), 40) << "the tooltip at (" << tip.x0 << ", " << tip.y0 << ") to (" << tip.x1 << ", " << tip.y1
                                          << ") is far from the pointer at (" << px << ", " << py << ")";
  EXPECT_GT(tip.x1 - tip.x0, 40) << "a line of text is wider than this";
  EXPECT_LT(tip.y1 - tip.y0, 60) << "one line of text is not this tall";
}

TEST_F(WindowOnDisplay, TheNightKeyShowsTheNightPanelAndBack) {
  const PanelFacts f = panel_facts();
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.2 key N\n0.5 screenshot shot0.png\n0.6 key N\n0.9 screenshot shot1.png\n0.9 quit\n");
  Letterbox box;
  const Image night = frame_of(picture(0), box, f.width, f.height);
  const Image day = frame_of(picture(1), box, f.width, f.height);
  Reference night_reference(box.scale, Lighting::Night), day_reference(box.scale);
  const Image expected_night = night_reference.frame(), expected_day = day_reference.frame();
  ASSERT_FALSE(test::difference(expected_night, expected_day).none());
  EXPECT_TRUE(test::difference(night, expected_night).none());
  EXPECT_TRUE(test::difference(day, expected_day).none());
}

// "]" five times lights the night panel with the flood light at half, "["
// five times puts it out again: each frame as the panel drawn headless in
// that lighting.
TEST_F(WindowOnDisplay, TheFloodKeysStepThePanelsLightAtNight) {
  const PanelFacts f = panel_facts();
  std::string script = move_line(0, f.quiet_x, f.quiet_y) + "0.2 key N\n";
  for (int i = 0; i < 5; ++i) script += "0." + std::to_string(3 + i) + "0 key ]\n";
  script += "1.0 screenshot shot0.png\n";
  for (int i = 0; i < 5; ++i) script += "1." + std::to_string(1 + i) + "0 key [\n";
  script += "1.8 screenshot shot1.png\n1.8 quit\n";
  run(script);
  Letterbox box;
  const Image half = frame_of(picture(0), box, f.width, f.height);
  const Image off = frame_of(picture(1), box, f.width, f.height);
  Reference half_reference(box.scale, Lighting::at(true, 0.5)), night_reference(box.scale, Lighting::Night);
  ASSERT_FALSE(test::difference(half_reference.frame(), night_reference.frame()).none());
  EXPECT_TRUE(test::difference(half, half_reference.frame()).none());
  EXPECT_TRUE(test::difference(off, night_reference.frame()).none());
}

TEST_F(WindowOnDisplay, TheOutlineKeyDrawsMouseAreasOverThePanelNotIntoIt) {
  const PanelFacts f = panel_facts();
  run(move_line(0, f.quiet_x, f.quiet_y) + "0.2 key H\n0.5 screenshot shot0.png\n0.6 key H\n0.9 screenshot shot1.png\n0.9 quit\n");
  Letterbox box;
  const Image outlined = frame_of(picture(0), box, f.width, f.height);
  const Image plain = frame_of(picture(1), box, f.width, f.height);
  Reference reference(box.scale);
  EXPECT_TRUE(test::difference(outlined, reference.frame_with_outlines()).none());
  EXPECT_TRUE(test::difference(plain, reference.frame()).none()) << "the outlines stay out of the cached gauges";
}

TEST_F(WindowOnDisplay, TheInspectorOpensOverThePanelAndKeepsItsClicks) {
  // A small panel with one switch where the inspector opens, at the window's
  // right, and one at the left that it leaves free.
  const std::string layout = folder_ + "/switches.toml";
  std::ofstream(layout) << "[panel]\nwidth = 800\nheight = 400\nbackground = \"#3a3f44\"\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 640\ny = 200\nwidth = 62\n"
                           "[[gauge]]\nmodule = \"landing_lights\"\nx = 60\ny = 200\nwidth = 72\n";
  Reference reference(1.0, Lighting::Day, layout);
  double covered_x = 0, covered_y = 0, free_x = 0, free_y = 0, qx = 0, qy = 0;
  ASSERT_TRUE(switch_point(reference.view(), "pitot_heat", covered_x, covered_y));
  ASSERT_TRUE(switch_point(reference.view(), "landing_lights", free_x, free_y));
  quiet_point(reference.view(), qx, qy);
  const Image untouched = reference.frame();

  // The pointer rests on the inspector, then clicks the free switch at once,
  // then the covered one; the inspector closes before the last picture.
  run(move_line(0, qx, qy) + "0.2 key Tab\n0.6 screenshot shot0.png\n" + move_line(0.65, 700, 40) + "0.8 click " +
          std::to_string(free_x) + " " + std::to_string(free_y) + "\n0.95 click " + std::to_string(covered_x) + " " +
          std::to_string(covered_y) + "\n1.1 key Tab\n" + move_line(1.1, qx, qy) + "1.4 screenshot shot1.png\n1.4 quit\n",
      {}, {}, layout);
  Letterbox box;
  const Image with_inspector = frame_of(picture(0), box, 800, 400);
  ASSERT_DOUBLE_EQ(box.scale, 1.0);
  const test::Difference covered = test::difference(with_inspector, untouched);
  ASSERT_FALSE(covered.none()) << "no inspector shown";
  EXPECT_GT(covered.x0, with_inspector.width / 4) << "the inspector opens at the window's right";
  EXPECT_GT(covered.y1 - covered.y0, with_inspector.height / 2) << "the inspector runs down the window";
  ASSERT_TRUE(covered_x > covered.x0 && covered_x < covered.x1 && covered_y > covered.y0 && covered_y < covered.y1)
      << "the pitot heat switch lies under the inspector";
  ASSERT_LT(free_x, covered.x0) << "the landing lights switch lies beside the inspector";

  // Only the free switch flipped: the press on the inspector stayed there.
  reference.click(box, free_x, free_y);
  const Image after = frame_of(picture(1), box, 800, 400);
  const test::Difference d = test::difference(after, reference.frame());
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the panel with the free switch flipped, within (" << d.x0 << ", "
                        << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";
}

TEST_F(WindowOnDisplay, TheScreenshotKeyWritesThePanelIntoTheCurrentFolder) {
  const PanelFacts f = panel_facts();
  const std::string cwd = folder_ + "/pictures";
  std::filesystem::create_directory(cwd);
  const test::ChildResult r = run(move_line(0, f.quiet_x, f.quiet_y) + "0.3 key F12\n0.6 screenshot shot0.png\n0.6 quit\n", {}, cwd);
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(cwd)) written.push_back(entry.path().string());
  ASSERT_EQ(written.size(), 1u);
  const std::string name = std::filesystem::path(written[0]).filename().string();
  EXPECT_EQ(name.rfind("panel-", 0), 0u) << name;
  EXPECT_EQ(std::filesystem::path(name).extension(), ".png");
  EXPECT_NE(r.out.find("Screenshot written to " + written[0]), std::string::npos) << r.out;

  Letterbox box;
  frame_of(picture(0), box, f.width, f.height);
  Reference reference(box.scale);
  EXPECT_TRUE(test::difference(test::load_png(written[0]), reference.frame()).none()) << "the panel alone, at the window's scale";
}

TEST_F(WindowOnDisplay, FullScreenFillsTheScreenAndEscapeLeavesItBeforeQuitting) {
  const PanelFacts f = panel_facts();
  // Without a window manager the virtual display's GL drawable keeps its
  // first size when SDL makes the window full screen; SDL's software
  // renderer follows the window, so it stands in here.
  software_renderer_ = true;
  const test::ChildResult r =
      run(move_line(0, f.quiet_x, f.quiet_y) + "0.2 key F11\n" + move_line(0.5, f.quiet_x, f.quiet_y) +
          "0.8 screenshot shot0.png\n0.9 key Esc\n1.2 screenshot shot1.png\n1.3 key Esc\n1.6 screenshot shot2.png\n1.6 quit\n");
  EXPECT_EQ(r.status, 0);
  const Image full = picture(0);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.width, ScreenWidth);
  EXPECT_EQ(full.height, ScreenHeight);
  // Full screen, the panel is drawn afresh at the screen's size, with bars.
  Letterbox box;
  const Image shown = frame_of(full, box, f.width, f.height);
  Reference reference(box.scale);
  EXPECT_TRUE(test::difference(shown, reference.frame()).none());
  // The first Esc only left full screen; the second closed the window.
  EXPECT_TRUE(std::filesystem::exists(picture_path(1)));
  EXPECT_FALSE(std::filesystem::exists(picture_path(2)));
}

struct QuitCase {
  const char* name;
  const char* key;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class WindowQuit : public WindowOnDisplay, public testing::WithParamInterface<QuitCase> {};

TEST_P(WindowQuit, TheQuitKeysCloseTheWindow) {
  const test::ChildResult r = run(std::string("0.3 key ") + GetParam().key + "\n");
  EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowQuit, testing::Values(QuitCase{"Escape", "Esc"}, QuitCase{"CtrlQ", "Ctrl+Q"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadInputCase {
  const char* name;
  std::vector<std::string> args;
  std::string script;  // written to a file named by --script when not empty
  const char* message;
};
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// Refused before any window opens, so no display is needed.
class WindowBadInput : public testing::TestWithParam<BadInputCase> {
 protected:
  void SetUp() override {
    folder_ = test::new_temp_folder();
    mkfifo((folder_ + "/fifo.png").c_str(), 0600);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string folder_;
};

TEST_P(WindowBadInput, IsRefusedWithOneLineNamingTheProblem) {
  const BadInputCase& c = GetParam();
  std::vector<std::string> args = {WINDOW_RUNNER};
  for (const std::string& a : c.args) args.push_back(a == "FOLDER" ? folder_ : a.rfind("FOLDER/", 0) == 0 ? folder_ + a.substr(6) : a);
  if (!c.script.empty()) {
    std::ofstream(folder_ + "/bad.script") << c.script;
    args.push_back("--script");
    args.push_back(folder_ + "/bad.script");
  }
  const test::ChildResult r = test::run_child(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WindowBadInput,
    testing::Values(BadInputCase{"MissingScript", {"--script", "FOLDER/none.script"}, "", "none.script: no such file"},
                    BadInputCase{"BadScriptLine", {}, "0.5 jump\n", "bad.script:1: 'jump' is not an action"},
                    BadInputCase{"MissingLayout", {"--layout", "FOLDER/none.toml"}, "", "none.toml"},
                    BadInputCase{"MissingScenario", {"--scenario", "FOLDER/none.toml"}, "", "none.toml"},
                    BadInputCase{"ScenarioAndNoScenario", {"--no-scenario", "--scenario", "FOLDER/x.toml"}, "", "--no-scenario"},
                    BadInputCase{"TimeScaleOutOfRange", {"--time-scale", "100"}, "", "--time-scale"},
                    BadInputCase{"NegativeWait", {"--screenshot", "FOLDER/x.png", "--after", "-1"}, "", "--after"},
                    BadInputCase{"HugeResize", {}, "0.5 resize 32768 32768\n", "bad.script:1: '32768 32768' is larger than the window may be"},
                    BadInputCase{"TinyScale", {"--scale", "1e-300"}, "", "--scale"},
                    BadInputCase{"ScreenshotIntoAFolder", {"--screenshot", "FOLDER"}, "", ": is a folder, not a file to write"},
                    BadInputCase{"ScreenshotIntoAFifo", {"--screenshot", "FOLDER/fifo.png"}, "", "fifo.png: is not a regular file"},
                    BadInputCase{"FrameLogIntoAFifo", {"--frame-log", "FOLDER/fifo.png"}, "", "fifo.png: is not a regular file"},
                    BadInputCase{"ScreenshotIntoADevice", {"--screenshot", "/dev/null"}, "",
                                 "--screenshot /dev/null: is not a regular file (a FIFO, device or socket is not written)"},
                    BadInputCase{"FrameLogIntoADevice", {"--frame-log", "/dev/full"}, "", "--frame-log /dev/full: is not a regular file"},
                    BadInputCase{"ScriptScreenshotIntoADevice", {}, "0.5 screenshot /dev/null\n",
                                 "bad.script:1: '/dev/null': is not a regular file (a FIFO, device or socket is not written)"},
                    BadInputCase{"ScriptScreenshotIntoAMissingFolder", {}, "0.5 screenshot /nonexistent-folder/x.png\n",
                                 "bad.script:1: '/nonexistent-folder/x.png': its folder does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Presenting on demand ------------------------------------------------------------------

struct PresentedFrameLine {
  double time_s;     // the window's clock: its updates so far, in seconds
  std::string reason;
  double real_s;     // real time since the window's loop began
};

std::vector<PresentedFrameLine> read_frame_log(const std::string& path) {
  std::vector<PresentedFrameLine> lines;
  std::ifstream in(path);
  PresentedFrameLine l;
  while (in >> l.time_s >> l.reason >> l.real_s) lines.push_back(l);
  return lines;
}

// The widest gap in real time between two frames presented one after the
// other at window times in [from, to), and the window time of the frame
// before it.
double widest_real_gap(const std::vector<PresentedFrameLine>& log, double from, double to, double* after_s = nullptr) {
  double worst = 0;
  const PresentedFrameLine* before = nullptr;
  for (const PresentedFrameLine& l : log) {
    if (l.time_s < from - 1e-6 || l.time_s >= to - 1e-6) continue;
    if (before && l.real_s - before->real_s > worst) {
      worst = l.real_s - before->real_s;
      if (after_s) *after_s = before->time_s;
    }
    before = &l;
  }
  return worst;
}

// The frames presented at window times in [from, to).
std::vector<PresentedFrameLine> frames_between(const std::vector<PresentedFrameLine>& log, double from, double to) {
  std::vector<PresentedFrameLine> out;
  for (const PresentedFrameLine& l : log)
    if (l.time_s >= from - 1e-6 && l.time_s < to - 1e-6) out.push_back(l);
  return out;
}

class WindowOnDemand : public WindowOnDisplay, public testing::WithParamInterface<const char*> {};

TEST_P(WindowOnDemand, AnIdleWindowPresentsNothingAndAClickAKeyAnExposeAndAResizeEachGetAFrame) {
  presentation_ = GetParam();
  const PanelFacts f = panel_facts();
  const std::string log = folder_ + "/frames.log";
  // The pointer rests where no gauge is, so that no tooltip comes either.
  run(move_line(0, f.quiet_x, f.quiet_y) + "2.0 click " + std::to_string(f.quiet_x) + " " + std::to_string(f.quiet_y) +
          "\n3.0 key X\n4.0 expose\n5.0 resize 700 400\n5.5 quit\n",
      {"--frame-log", log});
  const auto frames = read_frame_log(log);
  ASSERT_FALSE(frames.empty()) << "the first frame is presented";
  EXPECT_EQ(frames.front().reason, "expose");
  EXPECT_TRUE(frames_between(frames, 0.8, 2.0).empty()) << "an idle window presents nothing for a second";
  struct Moment {
    double time_s;
    const char* reason;
  };
  for (const Moment m : {Moment{2.0, "input"}, Moment{3.0, "input"}, Moment{4.0, "expose"}, Moment{5.0, "resize"}}) {
    const auto shown = frames_between(frames, m.time_s, m.time_s + 0.3);
    ASSERT_FALSE(shown.empty()) << "nothing presented after " << m.reason << " at " << m.time_s << " s";
    EXPECT_EQ(shown.front().reason, m.reason) << m.time_s;
    // And the window sleeps again soon after.
    EXPECT_TRUE(frames_between(frames, m.time_s + 0.4, m.time_s + 1.0).empty()) << "still presenting after " << m.time_s << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, WindowOnDemand, testing::Values("surface", "renderer"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "renderer" ? "ThroughARenderer" : "IntoTheWindowSurface";
                         });

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// A gauge whose mouse function crashes, in the window: it is stopped alone
// (its place marked, one line on stderr), and the window, the flight and the
// switch beside it carry on, pixel for pixel as a headless panel shows them.
TEST_F(WindowOnDisplay, AGaugeThatCrashesIsStoppedAloneAndTheWindowGoesOn) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  // A layout names modules of the module folder only: the crashing one and
  // the two shipped ones stand in a folder of their own.
  const std::string modules = folder_ + "/modules";
  std::filesystem::create_directory(modules);
  std::filesystem::create_symlink(std::string(test_modules) + "/misbehave_null_write_mouse.so", modules + "/misbehave_null_write_mouse.so");
  for (const char* shipped : {"pitot_heat", "speedbrake_light"})
    std::filesystem::create_symlink(default_module_dir() + "/" + shipped + ".so", modules + "/" + shipped + ".so");
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 240\nheight = 120\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"misbehave_null_write_mouse\"\nx = 0\ny = 0\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n\n"
                           "[[gauge]]\nmodule = \"speedbrake_light\"\nx = 0\ny = 80\n";
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, layout, modules);
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  const test::ChildResult r = run("0.2 screenshot shot0.png\n0.3 click 20 20\n0.6 screenshot shot1.png\n0.7 click " +
                                      std::to_string(sx) + " " + std::to_string(sy) +
                                      "\n1.0 move 230 110\n1.2 screenshot shot2.png\n1.2 quit\n",
                                  {"--modules", modules}, {}, layout);
  // One line names the module, the routine and the cause.
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
    if (r.err.find("misbehave_null_write_mouse", at) < end) lines.push_back(r.err.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("misbehave_null_write_mouse: mouse function crashed (SIGSEGV"), std::string::npos) << lines[0];

  Letterbox box;
  const Image before = frame_of(picture(0), box, 240, 120);
  const Image crashed = frame_of(picture(1), box, 240, 120);
  const Image after = frame_of(picture(2), box, 240, 120);
  const auto centre = [&](const Image& image) { return image.at(int(20 * box.scale), int(20 * box.scale)); };
  EXPECT_LT((centre(before) >> 16) & 0xFF, 0x80u) << "not marked before the crash";
  EXPECT_GT((centre(crashed) >> 16) & 0xFF, 0xB0u) << "marked after it";
  EXPECT_LT((centre(crashed) >> 8) & 0xFF, 0x60u);
  // The rest of the panel is what a headless panel shows after the same clicks.
  Reference reference(box.scale, Lighting::Day, layout, modules);
  reference.view().host().on_warning = [](const std::string&) {};
  reference.click(box, 20, 20);
  reference.click(box, sx, sy);
  const Image expected = reference.frame();
  ASSERT_TRUE(reference.view().gauges()[0]->gauge->failed());
  const test::Difference d = test::difference(after, expected);
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the headless panel";
  EXPECT_FALSE(test::difference(before, after).none()) << "the switch beside it flipped";
}

// A layout of one test module in the top-left corner with two shipped
// gauges beside it, in a module folder of their own; the layout's path.
std::string layout_with_test_module(const std::string& folder, const std::string& test_module) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  if (!test_modules) return "";
  const std::string modules = folder + "/modules";
  std::filesystem::create_directory(modules);
  std::filesystem::create_symlink(std::string(test_modules) + "/" + test_module + ".so", modules + "/" + test_module + ".so");
  for (const char* shipped : {"pitot_heat", "speedbrake_light"})
    std::filesystem::create_symlink(default_module_dir() + "/" + shipped + ".so", modules + "/" + shipped + ".so");
  const std::string layout = folder + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 240\nheight = 120\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"" << test_module << "\"\nx = 0\ny = 0\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n\n"
                           "[[gauge]]\nmodule = \"speedbrake_light\"\nx = 0\ny = 80\n";
  return layout;
}

struct KillFaultCase {
  const char* name;
  const char* module;  // a test module whose kill routine misbehaves
  const char* line;    // what the host's one line says of it
};
void PrintTo(const KillFaultCase& c, std::ostream* os) { *os << c.name; }

class WindowClosing : public WindowOnDisplay, public testing::WithParamInterface<KillFaultCase> {};

// Closing the window kills every gauge; one whose kill routine crashes or
// hangs is told in one line as the window goes, and the window closes
// cleanly (under the sanitizers too: nothing it frees is used after).
TEST_P(WindowClosing, AGaugeWhoseKillRoutineFailsIsToldAndTheWindowClosesCleanly) {
  const KillFaultCase& c = GetParam();
  const std::string layout = layout_with_test_module(folder_, c.module);
  ASSERT_FALSE(layout.empty()) << "PANEL_TEST_MODULE_DIR is not set";
  const test::ChildResult r = run("0.5 screenshot shot0.png\n0.5 quit\n", {"--modules", folder_ + "/modules"}, {}, layout);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
    if (r.err.substr(at, end - at).find(c.module) != std::string::npos) lines.push_back(r.err.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find(std::string(c.module) + ": " + c.line), std::string::npos) << lines[0];
  EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
  picture(0);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowClosing,
                         testing::Values(KillFaultCase{"Crashes", "misbehave_null_write_kill", "kill crashed (SIGSEGV"},
                                         KillFaultCase{"Hangs", "misbehave_spin_kill", "kill did not return within 250 ms"}),
                         [](const testing::TestParamInfo<KillFaultCase>& info) { return std::string(info.param.name); });

// The lines of a program's stderr that hold `text`.
std::vector<std::string> lines_with(const std::string& err, const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
    if (err.substr(at, end - at).find(text) != std::string::npos) lines.push_back(err.substr(at, end - at));
  return lines;
}

// A module file replaced the way a build does it: the new file written beside
// it, then moved into its place.
void replace_by_move(const std::string& new_file, const std::string& module_path) {
  std::filesystem::copy_file(new_file, module_path + ".new", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(module_path + ".new", module_path);
}

// A module file as a build cut short leaves it: its first half.
std::string truncated_copy(const std::string& module_path, const std::string& to) {
  std::ifstream in(module_path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  return to;
}

// The window run with --watch: a module file replaced while it runs is
// installed afresh within a second, its place showing what a headless panel
// shows after the same replacement; a broken replacement is refused in one
// line, its place marked, and the window goes on to close at the script's
// end. The gauge beside it is undisturbed throughout.
TEST_F(WindowOnDisplay, AModuleFileReplacedWhileTheWindowWatchesIsInstalledAfreshAndABrokenOneRefused) {
  namespace fs = std::filesystem;
  // Copies, so that replacing one never touches the shipped files.
  const std::string modules = folder_ + "/modules", headless = folder_ + "/headless";
  for (const std::string& dir : {modules, headless}) {
    fs::create_directory(dir);
    for (const char* shipped : {"pitot_heat", "speedbrake_light"})
      fs::copy_file(default_module_dir() + "/" + shipped + ".so", dir + "/" + shipped + ".so");
  }
  // The pitot heat switch's place takes its size from the module, so the
  // lamp switch that replaces it (larger, and square) is placed afresh too.
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 200\nheight = 120\nbackground = \"#303236\"\npixels_per_mm = 1\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 10\ny = 10\n\n"
                           "[[gauge]]\nmodule = \"speedbrake_light\"\nx = 100\ny = 20\n";
  const std::string replacement = default_module_dir() + "/landing_lights.so";
  const std::string broken = truncated_copy(replacement, folder_ + "/broken.so.part");
  const std::string watched = modules + "/pitot_heat.so";

  // The window's run blocks until it closes: the files are replaced from
  // beside it, each once the screenshot before it has been written.
  std::atomic<bool> window_closed{false};
  bool replaced = false, broke = false;
  auto wait_for = [&](const std::string& path) {
    for (int i = 0; i < 3000 && !window_closed; ++i) {
      if (fs::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(path);
  };
  std::thread builder([&] {
    if (!wait_for(picture_path(0))) return;
    replace_by_move(replacement, watched);
    replaced = true;
    if (!wait_for(picture_path(1))) return;
    replace_by_move(broken, watched);
    broke = true;
  });
  const test::ChildResult r = run("0 move 190 110\n0.5 screenshot shot0.png\n4 screenshot shot1.png\n8 screenshot shot2.png\n8 quit\n",
                                  {"--modules", modules, "--watch"}, {}, layout);
  window_closed = true;
  builder.join();
  ASSERT_TRUE(replaced && broke) << "the window's screenshots did not come\n" << r.err;

  // One line each: the good file installed, the broken one refused.
  const std::vector<std::string> installed = lines_with(r.err, ": replaced; its gauge is installed afresh");
  ASSERT_EQ(installed.size(), 1u) << r.err;
  EXPECT_NE(installed[0].find("pitot_heat.so"), std::string::npos) << installed[0];
  const std::vector<std::string> refused = lines_with(r.err, "the replacement is refused and its place marked");
  ASSERT_EQ(refused.size(), 1u) << r.err;
  EXPECT_NE(refused[0].find("pitot_heat.so"), std::string::npos) << refused[0];
  EXPECT_TRUE(lines_with(r.err, "speedbrake_light").empty()) << r.err;

  Letterbox box;
  const Image before = frame_of(picture(0), box, 200, 120);
  const Image after = frame_of(picture(1), box, 200, 120);
  const Image marked = frame_of(picture(2), box, 200, 120);

  // A headless panel given the same files in the same order.
  Reference reference(box.scale, Lighting::Day, layout, headless);
  reference.view().host().on_warning = [](const std::string&) {};
  const PanelView::Rect lamp = gauge_rect(reference.view(), "speedbrake_light");
  const Image expected_before = reference.frame();
  EXPECT_TRUE(test::difference(before, expected_before).none()) << "the panel as it started";

  replace_by_move(replacement, headless + "/pitot_heat.so");
  ASSERT_EQ(reference.view().reload(headless + "/pitot_heat.so"), 1);
  reference.step();
  const Image expected_after = reference.frame();
  const PanelView::Rect place = reference.view().device_rect(*reference.view().gauges()[0]);
  test::Difference d = test::difference(after, expected_after);
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the headless panel after the replacement, within (" << d.x0 << ", "
                        << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";
  // Installed afresh is as good as started with the new file: the gauge
  // stands in the place the new file makes, not squeezed into the old one.
  {
    Reference started(box.scale, Lighting::Day, layout, headless);
    d = test::difference(after, started.frame());
    EXPECT_TRUE(d.none()) << d.count << " pixels differ from a panel started with the new file, within (" << d.x0 << ", " << d.y0
                          << ") to (" << d.x1 << ", " << d.y1 << ")";
  }
  const test::Difference changed = test::difference(before, after);
  ASSERT_FALSE(changed.none()) << "the replacement changed nothing";
  EXPECT_GE(changed.x0, place.x);
  EXPECT_GE(changed.y0, place.y);
  EXPECT_LE(changed.x1, place.x + place.w);
  EXPECT_LE(changed.y1, place.y + place.h);

  replace_by_move(broken, headless + "/pitot_heat.so");
  EXPECT_EQ(reference.view().reload(headless + "/pitot_heat.so"), 0);
  reference.step();
  ASSERT_TRUE(reference.view().gauges()[0]->gauge->failed());
  d = test::difference(marked, reference.frame());
  EXPECT_TRUE(d.none()) << d.count << " pixels differ from the headless panel with the place marked, within (" << d.x0 << ", "
                        << d.y0 << ") to (" << d.x1 << ", " << d.y1 << ")";
  // Marked: on the plate's red cross, clear of its legend.
  const uint32_t cross = marked.at(place.x + place.w / 5, place.y + place.h / 5);
  EXPECT_GT((cross >> 16) & 0xFF, 0xB0u) << std::hex << cross;
  EXPECT_LT((cross >> 8) & 0xFF, 0x60u) << std::hex << cross;
  // The lamp beside it never changed.
  for (const Image* shot : {&after, &marked})
    EXPECT_TRUE(test::difference(test::crop(*shot, lamp.x, lamp.y, lamp.w, lamp.h), test::crop(before, lamp.x, lamp.y, lamp.w, lamp.h))
                    .none());
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// Whether a process still runs whose command line names `text`.
bool process_naming(const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find(text) != std::string::npos) return true;
  }
  return false;
}

// Gauges that try what their workers are held from, in the window beside two
// shipped gauges: one takes 200 ms in every update, one grows without end,
// the others signal, fork, write, open sockets, exec and read outside. The
// window keeps its own pace (a 9 s script takes about 9 s, not the 30 s and
// more that waiting for the slow gauge's every update would take), each
// attempt is told in a printable line of its own gauge or stops that gauge
// alone, nothing of theirs reaches the window's stdout, the shipped gauges
// show what a headless panel shows, and nothing of theirs is left running.
TEST_F(WindowOnDisplay, GaugesThatTryWhatTheirWorkersAreHeldFromAreContainedAndTheWindowKeepsItsPace) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  std::filesystem::create_directory(modules);
  const std::vector<std::string> held{"held_slow", "held_grow", "held_signals", "held_fork",
                                      "held_output", "held_socket", "held_exec", "held_read_outside"};
  std::string layout_text = "[panel]\nwidth = 400\nheight = 240\nbackground = \"#303236\"\n\n";
  for (size_t i = 0; i < held.size(); ++i) {
    std::filesystem::create_symlink(std::string(test_modules) + "/" + held[i] + ".so", modules + "/" + held[i] + ".so");
    layout_text += "[[gauge]]\nmodule = \"" + held[i] + "\"\nx = " + std::to_string(i * 50) + "\ny = 0\nwidth = 40\n\n";
  }
  for (const char* shipped : {"pitot_heat", "speedbrake_light"})
    std::filesystem::create_symlink(default_module_dir() + "/" + shipped + ".so", modules + "/" + shipped + ".so");
  layout_text += "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 50\n\n[[gauge]]\nmodule = \"speedbrake_light\"\nx = 0\ny = 190\n";
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << layout_text;
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, layout, modules);
    probe.view().host().on_warning = [](const std::string&) {};
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  const auto started = std::chrono::steady_clock::now();
  const test::ChildResult r = run("1.0 click " + std::to_string(sx) + " " + std::to_string(sy) +
                                      "\n1.5 move 390 230\n8.5 screenshot shot0.png\n9.0 quit\n",
                                  {"--modules", modules}, {}, layout);
  const double took_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(took_s, 24.0) << "the window waited for the slow gauge";
  EXPECT_FALSE(process_naming(modules)) << "a worker (or what it started) outlived the window";

  struct Told {
    const char* module;
    const char* line;
  };
  const Told told[] = {
      {"held_grow", "held_grow: update ran out of memory (limit 256 MiB); the gauge is stopped"},
      {"held_signals", "held_signals: output: held: kill(0, SIGSTOP): Operation not permitted"},
      {"held_signals", "held_signals: output: held: kill(parent, SIGKILL): Operation not permitted"},
      {"held_fork", "held_fork: output: held: fork: Operation not permitted"},
      {"held_fork", "held_fork: output: held: thread: ran"},
      {"held_socket", "held_socket: output: held: socket(AF_INET): Operation not permitted"},
      {"held_exec", "held_exec: output: held: execve: Operation not permitted"},
      {"held_output", "held_output: output: held: on stderr \\x1B[2J\\x1B[31mred\\r\\x07 at update 4"},
  };
  for (const Told& t : told) {
    const auto lines = lines_with(r.err, t.line);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("panel: ") + t.line), 1) << t.line << "\n" << r.err;
  }
  EXPECT_EQ(lines_with(r.err, "held_slow").size(), 0u) << "slow, not stopped:\n" << r.err;
  EXPECT_EQ(lines_with(r.err, "held_read_outside: output: held: open /etc/passwd: ").size(), 1u) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no terminal escape passes";
  EXPECT_EQ(r.out.find("held"), std::string::npos) << r.out;

  // The shipped gauges show what a headless panel shows after the same click.
  Letterbox box;
  const Image shown = frame_of(picture(0), box, 400, 240);
  Reference reference(box.scale, Lighting::Day, layout, modules);
  reference.view().host().on_warning = [](const std::string&) {};
  reference.click(box, sx, sy);
  const Image expected = reference.frame();
  for (const char* shipped : {"pitot_heat", "speedbrake_light"}) {
    const PanelView::Rect rect = gauge_rect(reference.view(), shipped);
    ASSERT_GT(rect.w, 0) << shipped;
    const test::Difference d = test::difference(test::crop(shown, rect.x, rect.y, rect.w, rect.h),
                                                test::crop(expected, rect.x, rect.y, rect.w, rect.h));
    EXPECT_TRUE(d.none()) << shipped << ": " << d.count << " pixels differ from the headless panel";
  }
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// A replacement whose trial takes seconds is tried beside the window's
// loop: the demo flight goes on being presented at its rate the whole time,
// and the loop is never held up (a loop that waited for the trial would show
// one gap of the trial's length in real time between two frames, and its
// clock, which counts updates, would drop those seconds), and the new gauge
// comes in once its trial is done. What a busy machine does to the window
// is measured against the same window away from the trial.
TEST_F(WindowOnDisplay, AReplacementWhoseTrialTakesSecondsNeverHoldsUpTheWindow) {
  namespace fs = std::filesystem;
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  fs::create_directory(modules);
  for (const char* shipped : {"airspeed_mach", "climb_rate", "pitot_heat"})
    fs::copy_file(default_module_dir() + "/" + shipped + ".so", modules + "/" + shipped + ".so");
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 300\nheight = 120\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 10\ny = 10\n\n"
                           "[[gauge]]\nmodule = \"airspeed_mach\"\nx = 80\ny = 10\nwidth = 100\n\n"
                           "[[gauge]]\nmodule = \"climb_rate\"\nx = 190\ny = 10\nwidth = 100\n";
  const std::string slow = std::string(test_modules) + "/after_trial/after_trial_slow_trial.so";
  const std::string watched = modules + "/pitot_heat.so", log = folder_ + "/frames.log";
  const std::string flight = (fs::path(default_module_dir()).parent_path() / "panels" / "demo_flight.toml").string();
  ASSERT_TRUE(fs::exists(flight)) << flight;
  constexpr double TrialWait_s = 4;
  setenv("PANEL_TEST_TRIAL_WAIT_S", std::to_string(TrialWait_s).c_str(), 1);
  std::atomic<bool> window_closed{false};
  bool replaced = false;
  std::thread builder([&] {
    for (int i = 0; i < 3000 && !window_closed && !fs::exists(picture_path(0)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(picture_path(0))) return;
    replace_by_move(slow, watched);
    replaced = true;
  });
  const test::ChildResult r = run("0 move 295 115\n1 screenshot shot0.png\n7 quit\n",
                                  {"--modules", modules, "--watch", "--scenario", flight, "--start-at", "70", "--frame-log", log}, {}, layout,
                                  false);
  window_closed = true;
  builder.join();
  unsetenv("PANEL_TEST_TRIAL_WAIT_S");
  ASSERT_TRUE(replaced) << r.err;
  EXPECT_EQ(lines_with(r.err, ": replaced; its gauge is installed afresh").size(), 1u) << r.err;
  const auto all_frames = read_frame_log(log);
  std::string shown;
  for (const auto& f : all_frames) shown += std::to_string(f.time_s) + " " + f.reason + " " + std::to_string(f.real_s) + "\n";
  // The replacement comes at 1 s of the window's clock and is seen within a
  // second, so its trial runs within [1, 6); away from it: before it, and
  // at the end.
  constexpr double TrialFrom_s = 1.0, TrialTo_s = 6.0;
  const auto during = frames_between(all_frames, TrialFrom_s, TrialTo_s);
  const size_t away = frames_between(all_frames, 0.2, TrialFrom_s).size() + frames_between(all_frames, 6.2, 7.0).size();
  // The flight is presented at its rate (a frame an update, 18 a second, on
  // a quiet machine) while the trial runs: at least a third of the rate
  // away from it.
  EXPECT_GE(3 * double(during.size()) / (TrialTo_s - TrialFrom_s), double(away) / 1.6)
      << during.size() << " frames while the trial runs, " << away << " in 1.6 s away from it:\n" << shown.substr(0, 4000);
  double at = 0, away_at = 0;
  const double worst = widest_real_gap(all_frames, TrialFrom_s, TrialTo_s, &at);
  const double away_worst = std::max(widest_real_gap(all_frames, 0.2, TrialFrom_s, &away_at), widest_real_gap(all_frames, 6.2, 7.0, &away_at));
  // On a quiet machine no gap is over 100 ms; a loop held up by the trial
  // would show one of 4 s.
  EXPECT_LT(worst, std::max(1.0, away_worst + 0.5)) << "a gap of " << worst << " s of real time after " << at
                                                    << " s of the window's clock (away from the trial at most " << away_worst
                                                    << " s):\n" << shown.substr(0, 4000);
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// Load-time code that behaves in its trial and starts a thread that crashes
// a moment later: in the window it stops only its own gauge, with one line,
// its place marked, and the switch beside it still flips. One that exits
// once it is not being tried is refused in one line, its place left empty.
TEST_F(WindowOnDisplay, AThreadAModuleStartedAtLoadCrashingLaterStopsOnlyItsGauge) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  std::filesystem::create_directory(modules);
  std::filesystem::create_symlink(std::string(test_modules) + "/after_trial/after_trial_later_crash.so",
                                  modules + "/after_trial_later_crash.so");
  std::filesystem::create_symlink(std::string(test_modules) + "/after_trial/after_trial_exit.so", modules + "/after_trial_exit.so");
  std::filesystem::create_symlink(default_module_dir() + "/pitot_heat.so", modules + "/pitot_heat.so");
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 240\nheight = 120\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"after_trial_later_crash\"\nx = 0\ny = 0\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"after_trial_exit\"\nx = 0\ny = 70\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n";
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, layout, modules);
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  setenv("PANEL_TEST_CRASH_AFTER_S", "3", 1);
  const test::ChildResult r = run("0.1 screenshot shot0.png\n4.0 click " + std::to_string(sx) + " " + std::to_string(sy) +
                                      "\n4.1 move 230 110\n4.5 screenshot shot1.png\n4.5 quit\n",
                                  {"--modules", modules}, {}, layout);
  unsetenv("PANEL_TEST_CRASH_AFTER_S");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_with(r.err, "after_trial_later_crash");
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("crashed (SIGSEGV"), std::string::npos) << lines[0];
  const std::vector<std::string> refused = lines_with(r.err, "after_trial_exit");
  ASSERT_EQ(refused.size(), 1u) << r.err;
  EXPECT_NE(refused[0].find("ends its worker when loaded (exit status 0); its place on the panel stays empty"), std::string::npos)
      << refused[0];
  Letterbox box;
  const Image before = frame_of(picture(0), box, 240, 120);
  const Image after = frame_of(picture(1), box, 240, 120);
  const auto centre = [&](const Image& image) { return image.at(int(20 * box.scale), int(20 * box.scale)); };
  EXPECT_LT((centre(before) >> 16) & 0xFF, 0x80u) << "not marked before the crash";
  EXPECT_GT((centre(after) >> 16) & 0xFF, 0xB0u) << "marked after it";
  const auto switch_pixel = [&](const Image& image) { return image.at(int(sx * box.scale), int(sy * box.scale)); };
  EXPECT_NE(switch_pixel(before), switch_pixel(after)) << "the switch beside it flipped";
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// A gauge's own tooltip text (from its module file's notes) and a layout's
// text for a gauge that has none show in the window as the host's texts
// do: once the pointer has rested on the gauge. Neither id has a text in
// the host's table, so without them no tooltip would show at all.
TEST_F(WindowOnDisplay, AModulesOwnTooltipAndALayoutsTooltipShowAfterThePointerRests) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr) << "PANEL_TEST_MODULE_DIR is not set";
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 300\nheight = 200\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"tooltips_own\"\nx = 0\ny = 0\nwidth = 120\n\n"
                           "[[gauge]]\nmodule = \"tooltips_none\"\nx = 160\ny = 0\nwidth = 120\ntooltip = \"From the layout\"\n";
  run(move_line(0.1, 90, 90) + "0.4 screenshot shot0.png\n1.4 screenshot shot1.png\n" + move_line(1.5, 220, 90) +
          "1.8 screenshot shot2.png\n2.9 screenshot shot3.png\n3.0 quit\n",
      {"--modules", std::string(test_modules) + "/tooltips"}, {}, layout);
  for (const auto& [before, after, x] : {std::tuple{0, 1, 90.0}, std::tuple{2, 3, 220.0}}) {
    const Image early = picture(before), late = picture(after);
    ASSERT_EQ(early.width, late.width);
    const test::Difference tip = test::difference(early, late);
    ASSERT_FALSE(tip.none()) << "no tooltip after resting at panel x " << x;
    EXPECT_GT(tip.x1 - tip.x0, 40) << "a line of text is wider than this";
    EXPECT_LT(tip.y1 - tip.y0, 60) << "one line of text is not this tall";
  }
}

// A gauge whose worker hands back what the host refuses, floods its
// services, or whose drawing errs, in the window beside two shipped gauges.
struct BadGaugeCase {
  std::string name;
  std::string module;  // in the test modules' folder
  double width;        // its place's width: 40 draws it at its own size
  std::string line;    // the one line the window says of it; empty: none
  bool stops;          // whether that gauge is stopped (else it runs on)
};
void PrintTo(const BadGaugeCase& c, std::ostream* os) { *os << c.name; }

std::vector<BadGaugeCase> bad_gauge_cases() {
  std::vector<BadGaugeCase> cases;
  for (const test::ForgedOutput& f : test::ForgedOutputs) {
    const std::string module = std::string("bad_output_") + f.fault;
    cases.push_back({f.fault, module, 40, module + ": update " + f.problem + "; the gauge is stopped", true});
  }
  cases.push_back({"key_flood", "bad_output_key_flood", 40, test::KeyFloodLine, false});
  cases.push_back({"huge_rows", "bad_output_huge_rows", 40, "", false});
  cases.push_back({"odd_lookup", "bad_output_odd_lookup", 40,
                   "bad_output_odd_lookup.so: looked up a variable record outside its own data; ignored", false});
  cases.push_back({"draw_fault", "draw_fault", 160, std::string("draw_fault: ") + test::DrawFaultCause + "; the gauge is stopped", true});
  return cases;
}

class WindowBadGauge : public WindowOnDisplay, public testing::WithParamInterface<BadGaugeCase> {};

// The window keeps running at its pace (a frame for each of the script's
// moves, at its time, and no stall in real time), the bad gauge is stopped
// alone with one line saying why (or runs on, contained, saying so once), a
// click on the switch beside it still flips it, the shipped gauges show
// what a headless panel without the bad one shows, the window ends cleanly
// at its script's end and nothing of the bad gauge is left running.
TEST_P(WindowBadGauge, StopsOrContainsOnlyItsGaugeWhileTheWindowKeepsItsPaceAndEndsCleanly) {
  const BadGaugeCase& c = GetParam();
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  std::filesystem::create_directory(modules);
  std::filesystem::create_symlink(std::string(test_modules) + "/" + c.module + ".so", modules + "/" + c.module + ".so");
  for (const char* shipped : {"pitot_heat", "speedbrake_light"})
    std::filesystem::create_symlink(default_module_dir() + "/" + shipped + ".so", modules + "/" + shipped + ".so");
  const std::string panel = "[panel]\nwidth = 400\nheight = 200\nbackground = \"#303236\"\n\n";
  const std::string shipped = "[[gauge]]\nmodule = \"pitot_heat\"\nx = 200\ny = 0\n\n[[gauge]]\nmodule = \"speedbrake_light\"\nx = 280\ny = 0\n";
  const std::string layout = folder_ + "/layout.toml", without = folder_ + "/without.toml";
  std::ofstream(layout) << panel << "[[gauge]]\nmodule = \"" << c.module << "\"\nx = 0\ny = 0\nwidth = " << c.width << "\n\n" << shipped;
  std::ofstream(without) << panel << shipped;
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, without, modules);
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  // The pointer goes to and fro below the gauges every quarter second, the
  // switch is clicked at 1.5 s.
  std::string script;
  constexpr double Every_s = 0.25, Click_s = 1.5, Shot_s = 3.0;
  for (int i = 1; i * Every_s < Shot_s + 1e-9; ++i)
    if (std::abs(i * Every_s - Click_s) > 1e-9) script += move_line(i * Every_s, i % 2 ? 20 : 120, 190);
    else script += std::to_string(Click_s) + " click " + std::to_string(sx) + " " + std::to_string(sy) + "\n";
  script += std::to_string(Shot_s) + " screenshot shot0.png\n" + std::to_string(Shot_s + Every_s) + " quit\n";
  const std::string log = folder_ + "/frames.log";
  const test::ChildResult r = run(script, {"--modules", modules, "--frame-log", log}, {}, layout);
  EXPECT_FALSE(process_naming(modules)) << "a worker outlived the window";

  // One line of it, or none; nothing that would work the terminal.
  const std::vector<std::string> lines = lines_with(r.err, c.module);
  if (c.line.empty()) {
    EXPECT_TRUE(lines.empty()) << r.err;
  } else {
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].rfind("panel: ", 0), 0u) << lines[0];
  }
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no terminal escape passes";

  // Its pace: each move and the click got its frame at its time, and the
  // frames came in real time without a stall (on a quiet machine a quarter
  // second apart; a window held up by the bad gauge, as floods of text once
  // held it, stalls for seconds).
  const auto frames = read_frame_log(log);
  for (int i = 1; i * Every_s < Shot_s - 1e-9; ++i) {
    const auto shown = frames_between(frames, i * Every_s, i * Every_s + 0.25);
    EXPECT_FALSE(shown.empty()) << "nothing presented for the input at " << i * Every_s << " s";
  }
  double at = 0;
  const double worst = widest_real_gap(frames, Every_s, Shot_s + Every_s, &at);
  EXPECT_LT(worst, 1.5) << "the window stalled for " << worst << " s after " << at << " s of its clock";
  ASSERT_FALSE(frames.empty());
  EXPECT_GE(frames.back().time_s, Shot_s - 1e-6) << "it ran to its script's end";

  Letterbox box;
  const Image shot = frame_of(picture(0), box, 400, 200);
  // Its place: marked when stopped; else its lamp follows the switch clicked beside it.
  const uint32_t corner = shot.at(int(c.width / 5 * box.scale), int(c.width / 5 * box.scale));
  const bool marked = ((corner >> 16) & 0xFF) > 0xB0 && ((corner >> 8) & 0xFF) < 0x60;
  EXPECT_EQ(marked, c.stops) << std::hex << corner;
  if (!c.stops) {
    EXPECT_EQ(corner, 0x00FF00u) << "its lamp shows the switch on: " << std::hex << corner;
  }
  // The shipped gauges show what a headless panel without it shows after the same click.
  Reference reference(box.scale, Lighting::Day, without, modules);
  reference.click(box, sx, sy);
  const Image expected = reference.frame();
  for (const char* module : {"pitot_heat", "speedbrake_light"}) {
    const PanelView::Rect rect = gauge_rect(reference.view(), module);
    ASSERT_GT(rect.w, 0) << module;
    const test::Difference d = test::difference(test::crop(shot, rect.x, rect.y, rect.w, rect.h),
                                                test::crop(expected, rect.x, rect.y, rect.w, rect.h));
    EXPECT_TRUE(d.none()) << module << ": " << d.count << " pixels differ from the headless panel";
  }
  // And the click is what changed the switch.
  Reference unclicked(box.scale, Lighting::Day, without, modules);
  const PanelView::Rect pitot = gauge_rect(unclicked.view(), "pitot_heat");
  EXPECT_FALSE(test::difference(test::crop(shot, pitot.x, pitot.y, pitot.w, pitot.h),
                                test::crop(unclicked.frame(), pitot.x, pitot.y, pitot.w, pitot.h))
                   .none())
      << "the switch beside it did not flip";
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowBadGauge, testing::ValuesIn(bad_gauge_cases()),
                         [](const testing::TestParamInfo<BadGaugeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// Load-time code that talks as it loads, in the window: only workers ever
// load it (a note it writes names the program that loaded it; a confined
// worker may be kept from writing it at all, the window's own process never
// is), nothing it says reaches the window's stdout, and the switch beside it
// works.
TEST_F(WindowOnDisplay, LoadTimeCodeRunsOnlyInWorkersAndItsWordsNeverReachTheWindowsStdout) {
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  std::filesystem::create_directory(modules);
  std::filesystem::create_symlink(std::string(test_modules) + "/after_trial/after_trial_logs.so", modules + "/after_trial_logs.so");
  std::filesystem::create_symlink(default_module_dir() + "/pitot_heat.so", modules + "/pitot_heat.so");
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 200\nheight = 80\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"after_trial_logs\"\nx = 0\ny = 0\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n";
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, layout, modules);
    probe.view().host().on_warning = [](const std::string&) {};
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  const std::string notes = folder_ + "/loaded-by";
  setenv("PANEL_TEST_LOAD_NOTES", notes.c_str(), 1);
  const test::ChildResult r = run("0.2 screenshot shot0.png\n0.5 click " + std::to_string(sx) + " " + std::to_string(sy) +
                                      "\n0.7 move 190 70\n1.0 screenshot shot1.png\n1.0 quit\n",
                                  {"--modules", modules}, {}, layout);
  unsetenv("PANEL_TEST_LOAD_NOTES");
  std::ifstream in(notes);
  std::string program, mode;
  while (in >> program >> mode) EXPECT_EQ(program, "panel-gauge-worker") << "the module was loaded by " << program << " (" << mode << ")";
  EXPECT_EQ(r.out.find("a module that talks"), std::string::npos) << r.out;
  for (const std::string& line : lines_with(r.err, "a module that talks"))
    EXPECT_EQ(line.rfind("panel: after_trial_logs: output: ", 0), 0u) << line;
  EXPECT_FALSE(lines_with(r.err, "after_trial_logs: output: a module that talks on stderr as it loads").empty()) << r.err;
  EXPECT_TRUE(lines_with(r.err, "stopped").empty()) << r.err;
  Letterbox box;
  const Image before = frame_of(picture(0), box, 200, 80), after = frame_of(picture(1), box, 200, 80);
  EXPECT_NE(before.at(int(sx * box.scale), int(sy * box.scale)), after.at(int(sx * box.scale), int(sy * box.scale)))
      << "the switch beside it flipped";
}

// A replacement of the same size whose time stamps are put back as they
// were, made while the window watches: it is tried afresh (its bytes differ)
// and refused in one line, its place marked, while the switch beside it
// still works and the window closes at its script's end.
TEST_F(WindowOnDisplay, ASameSizeReplacementWithItsTimeStampsKeptIsTriedAfreshUnderWatch) {
  namespace fs = std::filesystem;
  const char* test_modules = std::getenv("PANEL_TEST_MODULE_DIR");
  ASSERT_NE(test_modules, nullptr);
  const std::string modules = folder_ + "/modules";
  fs::create_directory(modules);
  const std::string marked = modules + "/marked.so";
  fs::copy_file(std::string(test_modules) + "/after_trial/after_trial_marked.so", marked);
  fs::copy_file(default_module_dir() + "/pitot_heat.so", modules + "/pitot_heat.so");
  const std::string layout = folder_ + "/layout.toml";
  std::ofstream(layout) << "[panel]\nwidth = 200\nheight = 80\nbackground = \"#303236\"\n\n"
                           "[[gauge]]\nmodule = \"marked\"\nx = 0\ny = 0\nwidth = 40\n\n"
                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n";
  double sx = 0, sy = 0;
  {
    Reference probe(1.0, Lighting::Day, layout, modules);
    ASSERT_TRUE(switch_point(probe.view(), "pitot_heat", sx, sy));
  }
  // Rewritten in place once the first picture is out: "keep" turned to "exit".
  std::atomic<bool> window_closed{false};
  bool rewritten = false;
  std::thread builder([&] {
    for (int i = 0; i < 3000 && !window_closed && !fs::exists(picture_path(0)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(picture_path(0))) return;
    struct stat before {};
    if (stat(marked.c_str(), &before) != 0) return;
    std::ifstream in(marked, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("PANEL-TEST-MODE:keep");
    if (at == std::string::npos) return;
    bytes.replace(at + 16, 4, "exit");
    std::ofstream(marked, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    rewritten = utimensat(AT_FDCWD, marked.c_str(), times, 0) == 0;
  });
  const test::ChildResult r = run("0.3 screenshot shot0.png\n3.0 click " + std::to_string(sx) + " " + std::to_string(sy) +
                                      "\n3.2 move 190 70\n3.5 screenshot shot1.png\n3.5 quit\n",
                                  {"--modules", modules, "--watch"}, {}, layout);
  window_closed = true;
  builder.join();
  ASSERT_TRUE(rewritten) << r.err;
  const std::vector<std::string> lines = lines_with(r.err, "marked.so");
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("marked.so: stops the host when loaded or run (exit status 0 before its trial finished)"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("the replacement is refused and its place marked"), std::string::npos) << lines[0];
  EXPECT_TRUE(lines_with(r.err, "pitot_heat").empty()) << r.err;
  Letterbox box;
  const Image before = frame_of(picture(0), box, 200, 80), after = frame_of(picture(1), box, 200, 80);
  const auto corner = [&](const Image& image) { return image.at(int(8 * box.scale), int(8 * box.scale)); };
  EXPECT_FALSE(((corner(before) >> 16) & 0xFF) > 0xB0 && ((corner(before) >> 8) & 0xFF) < 0x60) << "not marked before";
  EXPECT_GT((corner(after) >> 16) & 0xFF, 0xB0u) << "marked after: " << std::hex << corner(after);
  EXPECT_LT((corner(after) >> 8) & 0xFF, 0x60u) << std::hex << corner(after);
  EXPECT_NE(before.at(int(sx * box.scale), int(sy * box.scale)), after.at(int(sx * box.scale), int(sy * box.scale)))
      << "the switch beside it flipped";
}

}  // namespace
}  // namespace panel
