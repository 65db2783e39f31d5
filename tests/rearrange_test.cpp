// A running panel arranged afresh from a changed layout (the editor's edits,
// a layout file read again): it draws what the changed layout draws when
// loaded afresh, and the gauges that stay keep running.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/compose/panel_design.h"
#include "host/compose/panel_session.h"
#include "host/panel/layout.h"
#include "tests/panel/fixture_files.h"

namespace panel {
namespace {

// Each parameterised case writes two layout files, runs a session on the first, rearranges its
// view to the second's design, and compares the frame and the gauges' places with a session loaded
// straight from the second. Modules placed on both sides must also keep the same runner object. A
// separate test checks that a refused rearrangement throws and leaves the width and the gauge
// count as they were. The cases edit this text by search and replace, so rewording or reordering
// it can make a case miss its target or hit another place.
constexpr char Before[] = R"([panel]
width = 400
height = 240
background = "#2b2d30"

[[shape]]
kind = "rect"
x = 10
y = 10
width = 200
height = 120
colour = "#3a3d42"

[[label]]
text = "ENGINES"
x = 20
y = 150

[[gauge]]
module = "rpm_left"
x = 20
y = 20
width = 90

[[gauge]]
module = "voltmeter"
x = 250
y = 40
width = 120
)";

struct Change {
  const char* name;
  const char* from;
  const char* to;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Each `from` must occur in Before, and the lines after it stay and belong to whatever `to` ends
// with. In AGaugeRemoved the new rect takes over the voltmeter's x, y and width, so it is 120 by
// 30 at (250, 40). In AGaugeAdded the new gauge comes first, which moves the voltmeter from index
// 1 to 2.
const Change Changes[] = {
    {"AGaugeMoved", "x = 250", "x = 230"},
    {"AGaugeResized", "width = 120", "width = 100"},
    {"AGaugeRemoved", "[[gauge]]\nmodule = \"voltmeter\"", "[[shape]]\nkind = \"rect\"\nheight = 30\ncolour = \"#101010\""},
    {"AGaugeAdded", "[[gauge]]\nmodule = \"voltmeter\"", "[[gauge]]\nmodule = \"pitot_heat\"\nx = 150\ny = 20\n\n[[gauge]]\nmodule = \"voltmeter\""},
    {"TheModuleOfAPlaceChanged", "module = \"voltmeter\"", "module = \"generator_left\""},
    {"ThePanelLarger", "width = 400\nheight = 240", "width = 480\nheight = 260"},
    {"APlateAndALabelMoved", "x = 10\ny = 10", "x = 30\ny = 16"},
};

// Replaces the first match only. If `from` is missing, the expectation fails and the text comes
// back unchanged.
std::string changed(const Change& c) {
  std::string text = Before;
  const size_t at = text.find(c.from);
  EXPECT_NE(at, std::string::npos) << c.from;
  if (at != std::string::npos) text.replace(at, std::string(c.from).size(), c.to);
  return text;
}

// Both sessions of a comparison need the same scale, or their frames would differ in size.
PanelSessionOptions options(const std::string& layout) {
  PanelSessionOptions o;
  o.layout_path = layout;
  o.scale = 1.5;
  return o;
}

void settle(PanelSession& s) { s.view().update(); }

class Rearranged : public ::testing::TestWithParam<Change> {};

TEST_P(Rearranged, DrawsWhatTheChangedLayoutDrawsLoadedAfreshAndKeepsTheGaugesThatStay) {
  testing::FixtureFiles files;
  const std::string before = files.write("before.toml", Before), after = files.write("after.toml", changed(GetParam()));
  PanelSession running(options(before));
  settle(running);
  running.view().draw(true);
  // Keyed by module name, which works because no module stands twice in Before. The pointers are
  // only compared later, never followed, as a gauge may be gone by then.
  std::map<std::string, const GaugeRunner*> gauges;
  for (const auto& p : running.view().gauges()) gauges[p->placement.module] = p->gauge.get();

  running.view().rearrange(design_from_layout(load_layout(after)));
  settle(running);
  // Drawn without `true`, unlike the first draw, so anything left over from the old arrangement
  // shows up as differing pixels.
  running.view().draw();

  PanelSession fresh(options(after));
  settle(fresh);
  fresh.view().draw(true);
  // These must stop the test on a mismatch, because the loops below index both frames by the
  // running view's size.
  ASSERT_EQ(running.view().frame_width(), fresh.view().frame_width());
  ASSERT_EQ(running.view().frame_height(), fresh.view().frame_height());
  cairo_surface_t* a = running.view().frame();
  cairo_surface_t* b = fresh.view().frame();
  const int stride = cairo_image_surface_get_stride(a);
  ASSERT_EQ(stride, cairo_image_surface_get_stride(b));
  long differ = 0;
  for (int y = 0; y < running.view().frame_height(); ++y)
    for (int x = 0; x < running.view().frame_width(); ++x) {
      const auto* pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * stride) + x;
      const auto* pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * stride) + x;
      // The mask drops the top byte, so only the colour counts.
      if ((*pa & 0xFFFFFF) != (*pb & 0xFFFFFF)) ++differ;
    }
  EXPECT_EQ(differ, 0) << "pixels differ from the layout loaded afresh";

  ASSERT_EQ(running.view().gauges().size(), fresh.view().gauges().size());
  for (size_t i = 0; i < fresh.view().gauges().size(); ++i) {
    const auto& p = *running.view().gauges()[i];
    const auto& q = *fresh.view().gauges()[i];
    EXPECT_EQ(p.placement.module, q.placement.module);
    EXPECT_DOUBLE_EQ(p.x, q.x);
    EXPECT_DOUBLE_EQ(p.y, q.y);
    EXPECT_DOUBLE_EQ(p.width, q.width);
    EXPECT_DOUBLE_EQ(p.height, q.height);
    // A module placed before and after runs on in the same gauge (the same worker).
    if (auto it = gauges.find(p.placement.module); it != gauges.end()) {
      EXPECT_EQ(p.gauge.get(), it->second) << p.placement.module << " was started afresh";
    }
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, Rearranged, ::testing::ValuesIn(Changes), [](const auto& info) { return std::string(info.param.name); });

TEST(Rearranging, APanelTooLargeAtTheScaleIsRefusedAndChangesNothing) {
  testing::FixtureFiles files;
  PanelSession running(options(files.write("before.toml", Before)));
  Layout huge = load_layout(files.path("before.toml"));
  // Set after loading, so the size is first judged in the rearrangement. At scale 3 it comes to
  // 49152 pixels a side, beyond the 32767 a cairo image surface allows.
  huge.width = huge.height = 16384;
  running.view().set_scale(3);
  // Read after the scale is set, so that the comparison spans the rearrangement alone.
  const double width = running.view().width();
  const size_t gauges = running.view().gauges().size();
  EXPECT_THROW(running.view().rearrange(design_from_layout(huge)), LayoutError);
  EXPECT_EQ(running.view().width(), width);
  EXPECT_EQ(running.view().gauges().size(), gauges);
}

}  // namespace
}  // namespace panel
