// The panel view: only changed gauges are redrawn, and the frame is then
// the same, pixel for pixel, as a full redraw.
#include <gtest/gtest.h>

#include <cstring>

#include "host/compose/panel_view.h"
#include "support.h"

namespace panel {
namespace {

std::vector<uint32_t> pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[size_t(y) * size_t(w)], cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s),
                size_t(w) * 4);
  return out;
}

PanelDesign design() {
  PanelDesign d;
  d.colour = 0x303236;
  d.pixels_per_mm = 2;
  d.paint_background = [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.42);
    cairo_rectangle(cr, 10, 10, 80, 30);
    cairo_fill(cr);
  };
  // The two switches overlap, so a change in one redraws the other's corner
  // too; the radio texts, at an odd scale and place, lie partly over the legend.
  d.gauges = {{"pitot_heat", 5, 5, 0, 0},
              {"landing_lights", 40.5, 20.25, 0, 0},
              {"speedbrake_light", 150, 10, 0, 0},
              {"not_a_module", 0, 0, 0, 0},
              {.module = "radio_panel", .x = 200.25, .y = 0.5, .width = 60}};
  return d;
}

TEST(PanelView, RedrawsOnlyWhatChangedAndMatchesAFullRedraw) {
  for (double scale : {1.0, 1.5, 3.0}) {
    Host host(std::make_unique<NoSystems>());
    std::vector<std::string> warnings;
    host.on_warning = [&](const std::string& w) { warnings.push_back(w); };
    PanelView view(host, design(), test::module_dir());
    ASSERT_EQ(warnings.size(), 1u) << "the missing module is told once";
    EXPECT_NE(warnings[0].find("1 module is missing"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("not_a_module"), std::string::npos);
    EXPECT_EQ(view.gauges().size(), 4u);
    view.set_scale(scale);
    view.update();
    view.draw();
    EXPECT_TRUE(view.draw().empty()) << "nothing changed, nothing drawn";

    struct Step {
      uint32_t token;
      double value;
      size_t dirty;
    } steps[] = {{13, 1, 1}, {326, 16000, 1}, {14, 1, 1}, {13, 0, 1}, {99, 5, 0}, {35, 123, 1}, {326, 0, 1}};
    for (const Step& s : steps) {
      host.state().variables.set(s.token, s.value);
      view.update();
      auto rects = view.draw();
      EXPECT_EQ(rects.size(), s.dirty) << "token " << s.token;
      auto partial = pixels(view.frame());
      view.draw(true);
      EXPECT_EQ(partial, pixels(view.frame())) << "scale " << scale << " after token " << s.token;
    }
  }
}

TEST(PanelView, RoutesTheMouseToTheGaugeUnderThePointer) {
  Host host(std::make_unique<NoSystems>());
  PanelView view(host, design(), test::module_dir());
  view.set_scale(2.0);
  // The landing lights switch lies above the pitot heat switch where they overlap.
  view.press(2 * 50, 2 * 30);
  view.release();
  view.press(2 * 10, 2 * 10);
  view.release();
  ASSERT_EQ(host.key_events().size(), 2u);
  EXPECT_EQ(host.key_events()[0].id, 65751u);
  EXPECT_EQ(host.key_events()[1].id, 65858u);
  EXPECT_EQ(view.help_id_at(2 * 10, 2 * 10), 0xAB0Eu);
  EXPECT_EQ(view.cursor_at(2 * 10, 2 * 10), frame::Cursor::Hand);
  EXPECT_EQ(view.cursor_at(2 * 160, 2 * 14), frame::Cursor::None) << "the legend takes no clicks";
}

}  // namespace
}  // namespace panel

namespace panel {
namespace {

TEST(PanelView, AHeldKnobRepeatsOnThePilotsClockWhateverTheFlightsPace) {
  Host host(std::make_unique<NoSystems>());
  PanelDesign d;
  d.pixels_per_mm = 2;
  d.gauges = {{.module = "radio_panel", .x = 0, .y = 0}};
  PanelView view(host, d, test::module_dir());
  view.update();
  // The VHF whole-part up area, held for 0.95 s of the pilot's time while
  // the flight runs eight times faster.
  view.press(80, 40);
  for (int i = 0; i < 19; ++i) {
    host.advance(8 * 0.05);
    view.hold(0.05);
    view.update();
  }
  view.release();
  ASSERT_EQ(host.key_events().size(), 7u) << "pressed, then after 0.4 s and every 0.1 s";
  for (const KeyEvent& k : host.key_events()) EXPECT_EQ(k.id, 0x10065u);
}

}  // namespace
}  // namespace panel
