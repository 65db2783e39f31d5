// Pictures of a running panel: each draws only what changed for it, and its
// frame is then the same, pixel for pixel, as drawing it afresh; pictures of
// some gauges show exactly their part of the whole panel; the press and
// hold piece shared by every gauge and the panel repeats on its clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/compose/panel_picture.h"
#include "host/compose/panel_session.h"
#include "host/input/held_press.h"
#include "host/input/mouse.h"
#include "host/probe/probe.h"
#include "support.h"
#include "test_names.h"

namespace panel {
namespace {

std::vector<uint32_t> pixels(cairo_surface_t* s, PanelPicture::Rect r) {
  cairo_surface_flush(s);
  std::vector<uint32_t> out(size_t(r.w) * size_t(r.h));
  for (int y = 0; y < r.h; ++y)
    std::memcpy(&out[size_t(y) * size_t(r.w)],
                cairo_image_surface_get_data(s) + (r.y + y) * cairo_image_surface_get_stride(s) + r.x * 4, size_t(r.w) * 4);
  return out;
}

std::vector<uint32_t> pixels(const PanelPicture& p) { return pixels(p.frame(), {0, 0, p.frame_width(), p.frame_height()}); }

// Where two frames of a picture first differ, and on which gauge, for the failure's message.
std::string first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const PanelPicture& picture) {
  const size_t width = size_t(picture.frame_width());
  size_t count = 0, first = SIZE_MAX;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      ++count;
      if (first == SIZE_MAX) first = i;
    }
  if (first == SIZE_MAX) return a.size() == b.size() ? "none" : "sizes differ";
  const int x = int(first % width), y = int(first / width);
  std::string on;
  for (const PlacedGauge* p : picture.shown()) {
    const PanelPicture::Rect r = picture.device_rect(*p);
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) on = " on " + p->placement.module;
  }
  char text[96];
  std::snprintf(text, sizeof text, "at (%d, %d)%s, %zu pixels differ", x, y, on.c_str(), count);
  return text;
}

PanelSessionOptions demo_flight() {
  PanelSessionOptions o;
  o.module_dir = test::module_dir();
  o.layout_path = PANEL_SOURCE_DIR "/panels/default_layout.toml";
  o.scenario_path = PANEL_SOURCE_DIR "/panels/demo_flight.toml";
  // The gauges in this process: the pictures, not the containment, are tested here.
  o.contained = false;
  return o;
}

struct Look {
  const char* name;
  double scale;
  Lighting lighting;
};

void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

class PictureOverAFlight : public testing::TestWithParam<Look> {};

TEST_P(PictureOverAFlight, RedrawingOnlyWhatChangedGivesTheFrameOfAFullRedraw) {
  const Look look = GetParam();
  PanelSession session(demo_flight());
  PanelPicture changes(session.view().panel(), {.scale = look.scale, .lighting = look.lighting});
  PanelPicture afresh(session.view().panel(), {.scale = look.scale, .lighting = look.lighting});
  changes.draw();
  // Through the take-off roll, the climb (every needle and drum moving),
  // the approach with the gear and its lights: a few frames in a row at
  // each, as the window draws them.
  size_t partial_draws = 0;
  for (double at_s : {20.0, 95.0, 180.0, 300.0, 340.0}) {
    session.run_until(at_s, DefaultUpdateInterval_s);
    for (int frame = 0; frame < 4; ++frame) {
      session.step(DefaultUpdateInterval_s);
      const std::vector<PanelPicture::Rect> drawn = changes.draw();
      if (!drawn.empty() && drawn[0] != PanelPicture::Rect{0, 0, changes.frame_width(), changes.frame_height()}) ++partial_draws;
      afresh.draw(true);
      const auto got = pixels(changes), want = pixels(afresh);
      ASSERT_TRUE(got == want) << look.name << " at " << session.scenario_time_s() << " s: first difference "
                               << first_difference(got, want, changes);
    }
  }
  EXPECT_GT(partial_draws, 10u) << "the flight's frames were drawn in part";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureOverAFlight,
                         testing::Values(Look{"Scale1Day", 1, Lighting::Day}, Look{"Scale2Day", 2, Lighting::Day},
                                         Look{"Scale3Day", 3, Lighting::Day}, Look{"Scale1Night", 1, Lighting::Night},
                                         Look{"Scale3NightHalfFlood", 3, Lighting::at(true, 0.5)},
                                         Look{"Scale1Point5Day", 1.5, Lighting::Day}),
                         [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

TEST(PanelPicture, APictureOfSomeGaugesIsTheirPartOfTheWholePanel) {
  PanelSession session(demo_flight());
  session.run_until(120, DefaultUpdateInterval_s);
  for (double scale : {1.0, 2.0, 1.5}) {
    PanelPicture whole(session.view().panel(), {.scale = scale});
    PanelPicture radios(session.view().panel(), {.scale = scale, .gauges = {"radio_panel", "autopilot_panel"}});
    ASSERT_EQ(radios.shown().size(), 2u);
    whole.draw();
    radios.draw();
    // The box round the two places, on the whole panel's pixels.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = 0, y1 = 0;
    for (const PlacedGauge* p : radios.shown()) {
      const PanelPicture::Rect r = whole.device_rect(*p);
      x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
    }
    ASSERT_EQ(radios.frame_width(), x1 - x0) << scale;
    ASSERT_EQ(radios.frame_height(), y1 - y0) << scale;
    EXPECT_TRUE(pixels(radios) == pixels(whole.frame(), {x0, y0, x1 - x0, y1 - y0})) << "scale " << scale;
    // Its device points are the same panel points.
    double px = 0, py = 0, wx = 0, wy = 0;
    radios.to_panel(10, 10, px, py);
    whole.to_panel(x0 + 10, y0 + 10, wx, wy);
    EXPECT_DOUBLE_EQ(px, wx);
    EXPECT_DOUBLE_EQ(py, wy);
  }
}

TEST(PanelPicture, AGaugeNotOnThePanelIsRefusedByName) {
  PanelSession session(demo_flight());
  try {
    PanelPicture p(session.view().panel(), {.gauges = {"radio_panel", "no_such_gauge"}});
    FAIL() << "a picture of a gauge not on the panel was made";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_gauge"), std::string::npos) << e.what();
  }
}

TEST(PanelPicture, SaysWhatChangedSinceAnyVersionItStillKnows) {
  PanelSession session(demo_flight());
  session.run_until(100, DefaultUpdateInterval_s);
  PanelPicture picture(session.view().panel(), {.scale = 1});
  const PanelPicture::Rect whole{0, 0, picture.frame_width(), picture.frame_height()};
  EXPECT_EQ(picture.frame_version(), 0u);
  picture.draw();
  EXPECT_EQ(picture.frame_version(), 1u);
  EXPECT_TRUE(picture.changed_since(1).empty()) << "a consumer with the latest frame needs nothing";
  EXPECT_EQ(picture.changed_since(0), std::vector<PanelPicture::Rect>{whole});
  EXPECT_TRUE(picture.draw().empty()) << "nothing changed, nothing drawn";
  EXPECT_EQ(picture.frame_version(), 1u) << "a draw that changed nothing makes no version";

  std::vector<std::vector<PanelPicture::Rect>> draws;
  while (draws.size() < 3) {
    session.step(DefaultUpdateInterval_s);
    if (auto d = picture.draw(); !d.empty()) draws.push_back(d);
  }
  std::vector<PanelPicture::Rect> since1;
  for (const auto& d : draws) since1.insert(since1.end(), d.begin(), d.end());
  EXPECT_EQ(picture.changed_since(1), since1);
  EXPECT_EQ(picture.changed_since(3), draws[2]);
  // Past what it keeps, the whole frame.
  for (size_t i = 0; i < PanelPicture::KeptVersions + 1;) {
    session.step(DefaultUpdateInterval_s);
    if (!picture.draw().empty()) ++i;
  }
  EXPECT_EQ(picture.changed_since(2), std::vector<PanelPicture::Rect>{whole});
  EXPECT_FALSE(picture.changed_since(picture.frame_version() - 1).empty());
}

TEST(PanelPicture, CopiesItsFrameAsRGBABytes) {
  PanelSession session(demo_flight());
  PanelPicture picture(session.view().panel(), {.scale = 1});
  picture.draw();
  const PanelPicture::Rect r{3, 5, 7, 4};
  std::vector<uint8_t> rgba(size_t(r.w) * size_t(r.h) * 4 + 8, 0xEE);
  picture.copy_rgba(r, rgba.data(), size_t(r.w) * 4);
  const auto words = pixels(picture.frame(), r);
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t c = words[i];
    ASSERT_EQ(c >> 24, 0xFFu) << "the panel is opaque";
    EXPECT_EQ(rgba[4 * i + 0], (c >> 16) & 0xFF);
    EXPECT_EQ(rgba[4 * i + 1], (c >> 8) & 0xFF);
    EXPECT_EQ(rgba[4 * i + 2], c & 0xFF);
    EXPECT_EQ(rgba[4 * i + 3], 0xFF);
  }
  EXPECT_EQ(rgba.back(), 0xEE) << "nothing written past the rectangle";
}

TEST(PanelPicture, APressOnAPictureOfSomeGaugesReachesThoseAtTheirPlace) {
  Host host(std::make_unique<NoSystems>());
  PanelDesign d;
  d.pixels_per_mm = 2;
  d.gauges = {{"pitot_heat", 5, 5, 0, 0}, {"landing_lights", 140, 20, 0, 0}};
  RunningPanel panel(host, d, test::module_dir());
  PanelPicture lights(panel, {.scale = 2, .gauges = {"landing_lights"}});
  panel.update();
  // The landing lights switch at its own picture's corner; the pitot heat
  // switch, not shown, lies nowhere on it.
  lights.press(2 * 10, 2 * 10);
  panel.release();
  double px = 0, py = 0;
  lights.to_panel(2 * 10 - 2 * 140, 2 * 10 - 2 * 20, px, py);
  ASSERT_DOUBLE_EQ(px, 10);
  ASSERT_DOUBLE_EQ(py, 10);
  lights.press(2 * 10 - 2 * 140, 2 * 10 - 2 * 20);
  panel.release();
  ASSERT_EQ(host.key_events().size(), 1u);
  EXPECT_EQ(host.key_events()[0].id, 65751u);
  EXPECT_EQ(lights.cursor_at(2 * 10, 2 * 10), frame::Cursor::Hand);
  // The panel itself routes both points.
  panel.press(140 + 10, 20 + 10);
  panel.release();
  panel.press(10, 10);
  panel.release();
  ASSERT_EQ(host.key_events().size(), 3u);
  EXPECT_EQ(host.key_events()[1].id, 65751u);
  EXPECT_EQ(host.key_events()[2].id, 65858u);
}

// The press and hold piece: at the press, then RepeatDelay_s later and
// every RepeatInterval_s after, all the repeats due at each look.
TEST(HeldPress, RepeatsAfterItsDelayAndIntervalCatchingUpAtEachLook) {
  struct Case {
    const char* name;
    bool repeats;
    std::vector<double> looks_s;
    std::vector<int> due;  // repeats made at each look
  };
  const Case cases[] = {
      {"before the delay nothing", true, {0.1, 0.39}, {0, 0}},
      {"at the delay one, then one an interval", true, {0.4, 0.5, 0.55, 0.6}, {1, 1, 0, 1}},
      {"a late look makes every repeat due", true, {1.0}, {7}},
      {"an area that does not repeat never does", false, {0.5, 5.0}, {0, 0}},
  };
  for (const Case& c : cases) {
    HeldPress held;
    held.press(3, 1.5, 2.5, c.repeats, 0.0);
    EXPECT_TRUE(held.held()) << c.name;
    EXPECT_EQ(held.target(), 3) << c.name;
    for (size_t i = 0; i < c.looks_s.size(); ++i) {
      int made = 0;
      while (held.repeat_due(c.looks_s[i])) ++made;
      EXPECT_EQ(made, c.due[i]) << c.name << ", look " << i;
    }
    held.release();
    EXPECT_FALSE(held.repeat_due(100)) << c.name << ": released, nothing more";
  }
  HeldPress clock;
  clock.advance_clock(0.25);
  clock.advance_clock(-1);
  EXPECT_DOUBLE_EQ(clock.clock_s(), 0.25) << "the clock only moves forward";
}

}  // namespace
}  // namespace panel
