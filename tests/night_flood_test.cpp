// The night panel under its flood light: the whole shipped panel drawn at
// night with the flood light off, at half and at full, beside the day.
// Unlit parts and the panel's paint brighten step by step and stay below
// the day; luminous and bright parts keep their own light; with the light
// off the night is the night as it always was.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/compose/panel_session.h"
#include "frame/tokens.h"
#include "host/draw/lighting.h"
#include "host/probe/probe.h"
#include "support.h"

namespace panel {
namespace {

constexpr double Scale = 0.5;

// The whole panel a second into the parked aircraft's evening, with the
// speed brake open so that its bright legend shows.
struct PanelPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  struct Place {
    std::string module;
    double x, y, w, h;  // device pixels
    double scale;       // device pixels per gauge pixel
  };
  std::vector<Place> places;

  uint32_t rgb(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
  const Place& place(const std::string& module) const {
    for (const Place& p : places)
      if (p.module == module) return p;
    ADD_FAILURE() << module << " is not on the panel";
    return places.front();
  }
  bool in_a_gauge(int x, int y) const {
    for (const Place& p : places)
      if (x + 1 > p.x && x < p.x + p.w && y + 1 > p.y && y < p.y + p.h) return true;
    return false;
  }
};

PanelPicture draw_panel(Lighting lighting) {
  PanelSessionOptions o;
  o.module_dir = test::module_dir();
  o.layout_path = std::string(PANEL_SOURCE_DIR) + "/panels/default_layout.toml";
  o.scale = Scale;
  o.lighting = lighting;
  PanelSession session(o);
  session.run_until(1.0, DefaultUpdateInterval_s);
  session.host().state().variables.set(frame::token::SpeedBrake, 16000);
  session.view().update();
  session.view().draw(true);
  PanelPicture p;
  cairo_surface_t* s = session.view().frame();
  cairo_surface_flush(s);
  p.width = cairo_image_surface_get_width(s);
  p.height = cairo_image_surface_get_height(s);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    p.pixels.insert(p.pixels.end(), row, row + p.width);
  }
  for (const auto& g : session.view().gauges()) {
    const PanelView::Rect r = session.view().device_rect(*g);
    const double gauge_scale = g->module ? double(r.w) / g->module->background_size().width : Scale;
    p.places.push_back({g->placement.module, double(r.x), double(r.y), double(r.w), double(r.h), gauge_scale});
  }
  return p;
}

double brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

// The mean brightness of the panel's paint, where no gauge stands.
double paint_mean(const PanelPicture& p) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (!p.in_a_gauge(x, y)) {
        sum += brightness(p.rgb(x, y));
        ++n;
      }
  EXPECT_GT(n, 1000) << "paint between the gauges";
  return n ? sum / n : 0;
}

// The pixels of a gauge whose centres lie within `radius` gauge pixels of
// (cx, cy), or the whole gauge but a pixel along its edges (where the panel
// behind shows through the rounded corners) for a radius of 0.
std::vector<uint32_t> gauge_pixels(const PanelPicture& p, const std::string& module, double cx = 0, double cy = 0,
                                   double radius = 0) {
  const PanelPicture::Place& g = p.place(module);
  std::vector<uint32_t> out;
  const double margin = radius > 0 ? 0 : 2 * g.scale;
  for (int y = int(std::ceil(g.y + margin)); y + 1 <= g.y + g.h - margin; ++y)
    for (int x = int(std::ceil(g.x + margin)); x + 1 <= g.x + g.w - margin; ++x) {
      const double gx = (x + 0.5 - g.x) / g.scale, gy = (y + 0.5 - g.y) / g.scale;
      if (radius > 0 && std::hypot(gx - cx, gy - cy) > radius) continue;
      out.push_back(p.rgb(x, y));
    }
  EXPECT_FALSE(out.empty()) << module << " at " << g.x << "," << g.y << " " << g.w << "x" << g.h << " scale " << g.scale;
  return out;
}

double mean(const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (uint32_t c : pixels) sum += brightness(c);
  return pixels.empty() ? 0 : sum / double(pixels.size());
}

class NightFlood : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    day_ = new PanelPicture(draw_panel(Lighting::Day));
    plain_night_ = new PanelPicture(draw_panel(Lighting::Night));
    for (int i = 0; i < 3; ++i) flood_[i] = new PanelPicture(draw_panel(Lighting::at(true, Levels[i])));
  }
  static void TearDownTestSuite() {
    delete day_;
    delete plain_night_;
    for (auto*& f : flood_) delete f;
  }
  static constexpr double Levels[3] = {0.0, 0.5, 1.0};
  static inline PanelPicture* day_ = nullptr;
  static inline PanelPicture* plain_night_ = nullptr;
  static inline PanelPicture* flood_[3] = {};
};

TEST_F(NightFlood, OffItIsTheNightAsBefore) {
  EXPECT_EQ(flood_[0]->pixels, plain_night_->pixels);
  // The panel's paint under the night's veil: 18 percent of its day colour
  // and a trace of blue, as the night has always drawn it.
  const int x = 0, y = 0;
  ASSERT_FALSE(day_->in_a_gauge(x, y));
  const uint32_t day = day_->rgb(x, y), night = flood_[0]->rgb(x, y);
  const int expected[3] = {int(std::lround(((day >> 16) & 0xFF) * 0.18)), int(std::lround(((day >> 8) & 0xFF) * 0.18)),
                           int(std::lround((day & 0xFF) * 0.18 + 0.82 * 0.02 * 255))};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(int((night >> (16 - 8 * i)) & 0xFF), expected[i], 1) << std::hex << night;
}

TEST_F(NightFlood, ThePanelsPaintAndItsUnlitPartsBrightenStepByStepBelowTheDay) {
  double paint[3], fuel_panel[3], switches[3];
  for (int i = 0; i < 3; ++i) {
    paint[i] = paint_mean(*flood_[i]);
    fuel_panel[i] = mean(gauge_pixels(*flood_[i], "fuel_panel"));
    switches[i] = mean(gauge_pixels(*flood_[i], "pitot_heat"));
  }
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(Levels[i]);
    EXPECT_GT(paint[i], paint[i - 1] * 1.5);
    EXPECT_GT(fuel_panel[i], fuel_panel[i - 1] * 1.5);
    EXPECT_GT(switches[i], switches[i - 1] * 1.5);
  }
  // Full flood light: most of the day's brightness, never more.
  EXPECT_GT(paint[2], paint_mean(*day_) * 0.55);
  EXPECT_LT(paint[2], paint_mean(*day_));
  EXPECT_GT(fuel_panel[2], mean(gauge_pixels(*day_, "fuel_panel")) * 0.55);
  EXPECT_LT(fuel_panel[2], mean(gauge_pixels(*day_, "fuel_panel")));
}

// The clock's dial and hands are luminous: the panel lights give them their
// light at every level of the flood light; the speed brake legend is bright,
// as by day.
TEST_F(NightFlood, LuminousAndBrightPartsKeepTheirOwnLight) {
  const std::vector<uint32_t> dial = gauge_pixels(*flood_[0], "clock", 34, 30, 26);
  EXPECT_NE(dial, gauge_pixels(*day_, "clock", 34, 30, 26)) << "lit by the panel lights, not as by day";
  const std::vector<uint32_t> legend = gauge_pixels(*day_, "speedbrake_light");
  EXPECT_GT(mean(legend), 60) << "the legend is lit";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(Levels[i]);
    EXPECT_EQ(gauge_pixels(*flood_[i], "clock", 34, 30, 26), dial);
    EXPECT_EQ(gauge_pixels(*flood_[i], "speedbrake_light"), legend);
  }
}

TEST_F(NightFlood, ByDayTheLevelChangesNothing) {
  EXPECT_EQ(Lighting::at(false, 1.0), Lighting::Day);
  EXPECT_EQ(draw_panel(Lighting::at(false, 0.7)).pixels, day_->pixels);
}

TEST(FloodLevels, StepInTenthsFromOffToFullAndHoldTheirEnds) {
  struct Case {
    double from;
    int direction;
    double to;
  } cases[] = {{0, +1, 0.1}, {0, -1, 0},   {0.1, -1, 0},  {0.3, +1, 0.4}, {0.35, +1, 0.4},
               {0.35, -1, 0.3}, {0.9, +1, 1}, {1, +1, 1},   {1, -1, 0.9},  {0.7, +1, 0.8}};
  for (const Case& c : cases) EXPECT_NEAR(step_flood(c.from, c.direction), c.to, 1e-12) << c.from << " " << c.direction;
  // Ten steps up from off reach full, exactly.
  double level = 0;
  for (int i = 0; i < 10; ++i) level = step_flood(level, +1);
  EXPECT_EQ(level, 1.0);
  EXPECT_EQ(Lighting::at(true, 2.0).flood, 1.0);
  EXPECT_EQ(Lighting::at(true, -1.0).flood, 0.0);
  EXPECT_EQ(Lighting::at(true, std::nan("")).flood, 0.0);
}

}  // namespace
}  // namespace panel
