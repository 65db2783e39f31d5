// Reloading: a module file replaced while the panel runs is installed
// afresh from the new file, without restarting the panel or disturbing the
// other gauges and the flight; a broken replacement is refused in one line
// and its place marked.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "support.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

// Replaces a file the two ways a build does: written where it stands, or
// written beside it and moved into its place.
void replace_in_place(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}
void replace_by_move(const std::string& from, const std::string& to) {
  fs::copy_file(from, to + ".new", fs::copy_options::overwrite_existing);
  fs::rename(to + ".new", to);
}

struct ReloadPanel {
  std::string dir = test::temp_dir();
  std::string swapped = dir + "/swapped.so";
  std::vector<std::string> told;
  std::unique_ptr<PanelSession> session;

  explicit ReloadPanel(bool watch = true) {
    fs::copy_file(test::test_module("test_elements"), swapped);
    fs::copy_file(test::module_dir() + "/pitot_heat.so", dir + "/pitot_heat.so");
    std::ofstream(dir + "/layout.toml") << "[panel]\nwidth = 200\nheight = 80\nbackground = \"#303236\"\n\n"
                                           "[[gauge]]\nmodule = \"swapped\"\nx = 0\ny = 0\nwidth = 40\n\n"
                                           "[[gauge]]\nmodule = \"pitot_heat\"\nx = 60\ny = 0\n";
    PanelSessionOptions o;
    o.module_dir = dir;
    o.layout_path = dir + "/layout.toml";
    o.watch = watch;
    o.on_warning = [this](const std::string& w) { told.push_back(w); };
    session = std::make_unique<PanelSession>(o);
  }
  const PanelView::Placed& gauge(size_t i) const { return *session->view().gauges()[i]; }
  std::string gauge_name() const { return gauge(0).module ? gauge(0).module->gauge_name() : ""; }
};

TEST(Reload, AReplacedModuleIsInstalledAfreshAndTheRestGoesOn) {
  ReloadPanel panel;
  ASSERT_EQ(panel.gauge_name(), "TestElements");
  for (int i = 0; i < 3; ++i) panel.session->step(0.1);
  panel.session->view().press(80, 20);  // the pitot heat switch on
  panel.session->view().release();
  panel.session->step(0.1);
  const auto pitot = panel.gauge(1).gauge->display();
  const double time_before = panel.session->host().state().time_s;
  const pid_t old_worker = panel.gauge(0).contained->worker_pid();

  struct Replacement {
    const char* module;
    void (*replace)(const std::string&, const std::string&);
    const char* name;
  };
  const Replacement replacements[] = {
      {"test_610", replace_by_move, "Test610"},
      {"test_elements", replace_in_place, "TestElements"},
  };
  for (const Replacement& r : replacements) {
    panel.told.clear();
    r.replace(test::test_module(r.module), panel.swapped);
    panel.session->step(0.1);
    EXPECT_EQ(panel.gauge_name(), r.name);
    ASSERT_EQ(panel.told.size(), 1u);
    EXPECT_NE(panel.told[0].find("swapped.so: replaced; its gauge is installed afresh"), std::string::npos) << panel.told[0];
    EXPECT_TRUE(panel.gauge(0).gauge->installed());
    EXPECT_FALSE(panel.gauge(0).gauge->failed());
  }
  EXPECT_NE(kill(old_worker, 0), 0) << "the old gauge's worker is gone";
  EXPECT_EQ(panel.gauge(1).gauge->display(), pitot) << "the gauge beside it is undisturbed";
  EXPECT_NEAR(panel.session->host().state().time_s, time_before + 0.2, 1e-9) << "the flight was not restarted";
  EXPECT_EQ(panel.session->host().state().variables.number(frame::token::PitotHeatSwitch), 1.0);
  // Its place is drawn from the new file.
  panel.session->view().draw();
  EXPECT_EQ(panel.session->view().picture().drawn_version(panel.gauge(0)), panel.gauge(0).gauge->display_version());
}

TEST(Reload, ABrokenReplacementIsRefusedInOneLineAndItsPlaceMarked) {
  ReloadPanel panel;
  panel.session->step(0.1);
  for (const char* broken : {"broken_cycle", "broken_crashing"}) {
    panel.told.clear();
    replace_by_move(test::test_module(broken), panel.swapped);
    panel.session->step(0.1);
    ASSERT_EQ(panel.told.size(), 1u) << broken;
    EXPECT_NE(panel.told[0].find("swapped.so"), std::string::npos) << panel.told[0];
    EXPECT_NE(panel.told[0].find("refused"), std::string::npos) << panel.told[0];
    ASSERT_TRUE(panel.gauge(0).gauge->failed());
    EXPECT_NE(panel.session->view().tooltip_at(20, 20).find("refused"), std::string::npos);
    EXPECT_EQ(panel.session->view().help_id_at(20, 20), FailedGaugeHelpId);
    panel.session->view().draw();
    EXPECT_FALSE(panel.gauge(1).gauge->failed());
  }
  // A good file afterwards brings the gauge back.
  replace_in_place(test::test_module("test_elements"), panel.swapped);
  panel.session->step(0.1);
  EXPECT_FALSE(panel.gauge(0).gauge->failed());
  EXPECT_EQ(panel.gauge_name(), "TestElements");
}

// The frame's pixels, row by row.
std::vector<uint32_t> pixels_of(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    pixels.insert(pixels.end(), row, row + w);
  }
  return pixels;
}

TEST(Reload, AGaugeWhosePlaceShrinksLeavesNothingOfTheOldOneBehind) {
  ReloadPanel panel;
  panel.session->view().draw();
  const double old_height = panel.gauge(1).height;
  // The pitot heat switch's place takes its size from its module: the wide,
  // low lamp that replaces it stands in a lower place.
  replace_by_move(test::module_dir() + "/speedbrake_light.so", panel.dir + "/pitot_heat.so");
  panel.session->step(0.1);
  ASSERT_EQ(panel.told.size(), 1u);
  ASSERT_LT(panel.gauge(1).height, old_height);
  panel.session->view().draw();
  const std::vector<uint32_t> drawn = pixels_of(panel.session->view().frame());
  panel.session->view().draw(true);
  EXPECT_TRUE(drawn == pixels_of(panel.session->view().frame())) << "the frame drawn after the reload is the whole panel drawn afresh";
}

TEST(Reload, WithoutWatchingAReplacedFileIsLeftAlone) {
  ReloadPanel panel(false);
  replace_by_move(test::test_module("test_610"), panel.swapped);
  panel.session->step(0.1);
  EXPECT_EQ(panel.gauge_name(), "TestElements");
  EXPECT_TRUE(panel.told.empty());
}

TEST(Reload, OtherFilesInTheFolderAreNoReason) {
  ReloadPanel panel;
  std::ofstream(panel.dir + "/notes.txt") << "a text file\n";
  fs::copy_file(test::test_module("test_610"), panel.dir + "/unused.so");
  panel.session->step(0.1);
  EXPECT_TRUE(panel.told.empty());
  EXPECT_EQ(panel.gauge_name(), "TestElements");
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

// A module folder removed and made again (a clean build) is watched again:
// its going and its coming back are told once each, the gauges placed from
// it are installed afresh from the new folder's files, and a file replaced
// there later is reloaded as before.
TEST(Reload, AWatchedFolderThatGoesAndComesBackIsWatchedAgain) {
  ReloadPanel panel;
  const auto refill = [&](const char* swapped_module) {
    fs::create_directory(panel.dir);
    fs::copy_file(test::test_module(swapped_module), panel.swapped);
    fs::copy_file(test::module_dir() + "/pitot_heat.so", panel.dir + "/pitot_heat.so");
  };
  struct Case {
    const char* name;
    bool stepped_while_gone;  // the panel looked while the folder was away
  };
  for (const Case c : {Case{"gone for a while", true}, Case{"made again at once", false}}) {
    SCOPED_TRACE(c.name);
    panel.told.clear();
    const char* module = panel.gauge_name() == "TestElements" ? "test_610" : "test_elements";
    const std::string name = std::string(module) == "test_610" ? "Test610" : "TestElements";
    fs::remove_all(panel.dir);
    if (c.stepped_while_gone) {
      for (int i = 0; i < 3; ++i) panel.session->step(0.1);
      ASSERT_EQ(panel.told.size(), 1u);
      EXPECT_NE(panel.told[0].find(": the module folder is gone; its modules are watched again once it is back"), std::string::npos)
          << panel.told[0];
      EXPECT_FALSE(panel.gauge(0).gauge->failed()) << "the gauges run on from the files they loaded";
    }
    refill(module);
    panel.session->step(0.1);
    EXPECT_EQ(panel.gauge_name(), name) << "installed afresh from the new folder";
    EXPECT_FALSE(panel.gauge(0).gauge->failed());
    const auto said = [&](const std::string& what) {
      return std::count_if(panel.told.begin(), panel.told.end(), [&](const std::string& w) { return w.find(what) != std::string::npos; });
    };
    EXPECT_EQ(said("the module folder is gone"), 1);
    EXPECT_EQ(said("the module folder is back; its modules are watched again"), 1);
    EXPECT_EQ(said("swapped.so: replaced; its gauge is installed afresh"), 1);
    for (int i = 0; i < 3; ++i) panel.session->step(0.1);
    EXPECT_EQ(said("module folder"), 2) << "nothing more is told";
  }
  // And a replacement in the folder made again is noticed.
  panel.told.clear();
  replace_by_move(test::test_module("test_610"), panel.swapped);
  panel.session->step(0.1);
  EXPECT_EQ(panel.gauge_name(), "Test610");
  ASSERT_EQ(panel.told.size(), 1u);
  EXPECT_NE(panel.told[0].find("swapped.so: replaced; its gauge is installed afresh"), std::string::npos) << panel.told[0];
}

}  // namespace
}  // namespace panel
