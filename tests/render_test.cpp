// Drawing: small renders of the test gauges, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "host/draw/renderer.h"
#include "host/probe/probe.h"
#include "support.h"
#include "tests/picture.h"

namespace panel {
namespace {

using test::Picture;

Picture render(const std::unique_ptr<ProbeSession>& session, double scale, Lighting lighting) {
  return test::draw_picture(session->module(), session->gauge().display(), scale, lighting);
}

std::unique_ptr<ProbeSession> session(const std::string& module, const std::vector<std::string>& actions) {
  ProbeOptions o;
  o.module = module;
  o.module_dir = test::module_dir();
  o.actions = actions;
  auto s = std::make_unique<ProbeSession>(o);
  s->run_all();
  return s;
}

TEST(Render, DrawsTheBackgroundTheNeedleAndTheDrumWindow) {
  auto s = session(test::test_module("test_610"), {"set:110=25", "set:111=4", "update"});
  Picture p = render(s, 1, Lighting::Day);
  EXPECT_EQ(p.rgb(1, 1), 0x404040u) << "background";
  EXPECT_EQ(p.rgb(10, 10), 0x646464u) << "strip cell 4 through the window";
  EXPECT_EQ(p.rgb(4, 4), 0x404040u) << "just outside the window";
  // The needle points 45 degrees right of straight up from (20, 20).
  EXPECT_GT(p.rgb(27, 13) & 0xFF, 0xC0u) << "on the needle";
  EXPECT_EQ(p.rgb(13, 27), 0x404040u) << "the other side";
}

TEST(Render, ScalesCrisplyAndLeavesTheKeyColourTransparent) {
  auto s = session("speedbrake_light", {"set:326=0", "update"});
  Picture p = render(s, 3, Lighting::Day);
  EXPECT_EQ(p.width, 114);
  EXPECT_EQ(p.height, 33);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ASSERT_EQ(p.alpha(x, y), 0u) << "the dark legend draws nothing";
}

TEST(Render, NightDimsThePanelButKeepsBrightElements) {
  auto lit = session("speedbrake_light", {"set:326=16000", "update"});
  EXPECT_EQ(render(lit, 1, Lighting::Day).pixels, render(lit, 1, Lighting::Night).pixels);
  auto sw = session("pitot_heat", {"set:13=1", "update"});
  Picture day = render(sw, 1, Lighting::Day), night = render(sw, 1, Lighting::Night);
  EXPECT_LT(night.rgb(15, 17) & 0xFF, (day.rgb(15, 17) & 0xFF) / 2 + 1);
}

TEST(Render, ASwitchAtZeroLooksExactlyLikeItsBackground) {
  for (const char* module : {"pitot_heat", "landing_lights"}) {
    auto file = ModuleFile::open(test::module_dir() + "/" + module + ".so");
    ASSERT_NE(file->bitmap(0x1000), nullptr);
    EXPECT_EQ(file->bitmap(0x1000)->pixels, file->bitmap(0x1100)->pixels) << module;
    EXPECT_NE(file->bitmap(0x1000)->pixels, file->bitmap(0x1101)->pixels) << module;
  }
}

}  // namespace
}  // namespace panel
