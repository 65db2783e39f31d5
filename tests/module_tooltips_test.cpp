// Tooltips of gauges from outside the host's table: a module's own texts,
// carried in its file's notes (frame/tooltips.h) and read without running
// its code, and a layout's text for a gauge. Both show where the panel
// shows tooltips, and the probe reports the module's own.
#include <gtest/gtest.h>

#include <sstream>

#include "host/compose/panel_view.h"
#include "support.h"

namespace panel {
namespace {

std::string tooltips_dir() { return test::test_module_dir() + "/tooltips"; }
std::string tooltips_module(const std::string& variant) { return tooltips_dir() + "/tooltips_" + variant + ".so"; }

TEST(ModuleTooltips, AModulesOwnTextsMakeItsHelpIdsKnownToCheck) {
  const auto r = test::run_panel({"check", "--strict", tooltips_module("own")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto none = test::run_panel({"check", tooltips_module("none")});
  EXPECT_EQ(none.err, "") << "areas without help ids ask for no text";
}

TEST(ModuleTooltips, ATextThatIsNoPrintableTextRefusesTheModuleInOneLine) {
  const std::string file = tooltips_module("bad");
  const auto r = test::run_panel({"check", file});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "panel: " + file +
                       ": the tooltip text of help id 0xAE02 is not printable text (UTF-8 without control characters)\n");
}

TEST(ModuleTooltips, TheProbeReportsWhatEachAreaShows) {
  const nlohmann::json report = test::probe(tooltips_module("own"), {});
  EXPECT_EQ(report["tooltips"], nlohmann::json::parse(R"([
      {"area": 1, "help_id": 44545, "text": "Own gauge tooltip"},
      {"area": 2, "help_id": 44546, "text": "Own button tooltip, \u00b0 and all"}])"));
  EXPECT_EQ(test::probe("pitot_heat", {})["tooltips"][0]["text"], "Pitot heat") << "the host's own texts stay";
}

TEST(ModuleTooltips, APanelShowsTheModulesOwnTextsAndTheLayoutsWhereTheGaugeHasNone) {
  Host host(std::make_unique<NoSystems>());
  PanelDesign design;
  design.pixels_per_mm = 2;
  // Each gauge is 80 panel pixels on a side (40 mm at 2 pixels a millimetre, a 40-pixel background).
  design.gauges = {{.module = "tooltips_own", .x = 0, .y = 0, .tooltip = "Not shown: the gauge has its own"},
                   {.module = "tooltips_none", .x = 100, .y = 0, .tooltip = "From the layout"}};
  PanelView view(host, design, tooltips_dir());
  EXPECT_EQ(view.tooltip_at(10, 10), "Own button tooltip, \u00b0 and all");
  EXPECT_EQ(view.tooltip_at(60, 60), "Own gauge tooltip");
  EXPECT_EQ(view.tooltip_at(140, 40), "From the layout");
  EXPECT_EQ(view.help_id_at(140, 40), LayoutTooltipHelpId) << "so that the pointer resting there shows it";
  EXPECT_EQ(view.help_id_at(60, 60), 0xAE01u);
}

}  // namespace
}  // namespace panel
