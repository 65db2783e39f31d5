// Drawing: small renders of the test gauges, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "host/draw/renderer.h"
#include "host/probe/probe.h"
#include "support.h"
#include "tests/picture.h"

namespace panel {
namespace {

using test::Picture;

// Most tests here open a probe session on a module, run a few scripted actions, and draw the
// gauge's resulting display state into a picture whose pixels they inspect. Drawing takes the
// state as it stands at the call, so one session can be drawn repeatedly, by day and by night or
// before and after a change. One test skips drawing and compares bitmaps straight from the module
// file, and the last alters the module's live element records between two renders.
Picture render(const std::unique_ptr<ProbeSession>& session, double scale, Lighting lighting) {
  return test::draw_picture(session->module(), session->gauge().display(), scale, lighting);
}

// The actions have all run by the time this returns. Callers put `update` after the `set:`
// actions, so that the gauge has seen the new values before it is drawn.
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
  // This is (27, 13) mirrored through the pivot at (20, 20), so a needle pointing the opposite way
  // would fail here.
  EXPECT_EQ(p.rgb(13, 27), 0x404040u) << "the other side";
}

TEST(Render, ScalesCrisplyAndLeavesTheKeyColourTransparent) {
  auto s = session("speedbrake_light", {"set:326=0", "update"});
  Picture p = render(s, 3, Lighting::Day);
  // At scale 3 the 38 by 11 gauge becomes 114 by 33.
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
  // The `+ 1` turns the strict comparison into "at most half": a day value of 100 allows up to 50
  // at night. Only the lowest colour byte is compared.
  EXPECT_LT(night.rgb(15, 17) & 0xFF, (day.rgb(15, 17) & 0xFF) / 2 + 1);
}

TEST(Render, ASwitchAtZeroLooksExactlyLikeItsBackground) {
  for (const char* module : {"pitot_heat", "landing_lights"}) {
    auto file = ModuleFile::open(test::module_dir() + "/" + module + ".so");
    // Stops the test before the lines below follow the pointer.
    ASSERT_NE(file->bitmap(0x1000), nullptr);
    EXPECT_EQ(file->bitmap(0x1000)->pixels, file->bitmap(0x1100)->pixels) << module;
    EXPECT_NE(file->bitmap(0x1000)->pixels, file->bitmap(0x1101)->pixels) << module;
  }
}

// Drawing reads the description taken at load, so whatever a module does to
// its own records later (here: moved, restyled, its text buffer scribbled
// on) does not reach the picture; only the display state does.
TEST(Render, DrawsFromTheDescriptionTakenAtLoadNotTheLiveRecords) {
  auto s = session(test::test_module("test_elements"), {"set:105=42", "update"});
  const Picture before = render(s, 2, Lighting::Day);
  // The two lists run in parallel, and the loop below uses one index for both.
  ASSERT_EQ(s->module().descriptions().size(), s->module().elements().size());
  std::vector<std::vector<char>> saved;
  for (const ElementInfo& info : s->module().elements()) {
    // Keeps the raw bytes for the restore at the end. A string element is saved whole because its
    // own fields are changed too; for the others only header fields change, so the header is
    // enough.
    const char* p = reinterpret_cast<const char*>(info.element);
    saved.emplace_back(p, p + (info.element->kind == frame::ElementKind::String ? sizeof(frame::StringElement)
                                                                                  : sizeof(frame::ElementHeader)));
  }
  for (size_t i = 0; i < s->module().elements().size(); ++i) {
    frame::ElementHeader* e = s->module().elements()[i].element;
    const ElementDescription& d = s->module().descriptions()[i];
    // Checked before the record is changed: the description has to match it at first, or an
    // unchanged picture would prove little.
    EXPECT_EQ(d.position, e->position);
    EXPECT_EQ(d.resource_id, e->resource_id);
    EXPECT_EQ(d.image_flags, e->image_flags);
    e->position = {e->position.x + 7, e->position.y + 5};
    e->pivot = {e->pivot.x + 3, 0};
    // Flips the flag, so every element changes whether or not it was transparent.
    e->image_flags ^= frame::ImageFlags::Transparent;
    e->resource_id += 1;
    if (e->kind == frame::ElementKind::String) {
      auto* str = reinterpret_cast<frame::StringElement*>(e);
      EXPECT_EQ(d.string.font_face, "Courier New");
      EXPECT_EQ(d.string.max_chars, str->max_chars);
      str->foreground_rgb = 0xFF00FF;
      str->box = {1, 1};
      str->max_chars = 1;
    }
  }
  // No action runs between the two renders, so the display state is the same and a difference
  // could only come from the altered records.
  EXPECT_EQ(render(s, 2, Lighting::Day).pixels, before.pixels);
  // Puts the records back while the session still holds the module. The check above does not end
  // the test when it fails, so this runs in that case too.
  for (size_t i = 0; i < saved.size(); ++i)
    std::memcpy(static_cast<void*>(s->module().elements()[i].element), saved[i].data(), saved[i].size());
}

}  // namespace
}  // namespace panel
