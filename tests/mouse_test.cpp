// Mouse routing: which area the pointer is over, what a click does, and
// what repeats while the button is held.
#include <gtest/gtest.h>

#include "host/evaluate/gauge_instance.h"
#include "host/input/tooltips.h"
#include "support.h"

namespace panel {
namespace {

using nlohmann::json;

// Checks the mouse areas of the test_elements module in two ways. Cursor and tooltip lookups go to
// a GaugeInstance, which must be installed first. Clicks and holds are scripted as action strings
// for the probe, whose key events are compared as JSON with a list built by events().
json key_events(const std::vector<std::string>& actions) {
  return test::probe(test::test_module("test_elements"), actions)["key_events"];
}

// Repeats the whole list in order, so two pairs with times 2 give a, b, a, b.
json events(std::initializer_list<std::pair<uint32_t, uint32_t>> list, int times = 1) {
  json out = json::array();
  for (int i = 0; i < times; ++i)
    for (auto [id, value] : list) out.push_back({{"id", id}, {"value", value}});
  return out;
}

TEST(Mouse, AParentWithoutChildrenShowsItsTooltipAndTakesNoClicks) {
  auto module = ModuleFile::open(test::test_module("test_elements"));
  Host host(std::make_unique<NoSystems>());
  GaugeInstance gauge(host, *module);
  gauge.install();
  EXPECT_EQ(gauge.help_id_at(5, 5), 0xAB16u);
  EXPECT_EQ(gauge.cursor_at(5, 5), frame::Cursor::None);
  gauge.press(5, 5);
  EXPECT_TRUE(host.key_events().empty());
  // Over the outer parent alone: the gauge's own tooltip.
  EXPECT_EQ(gauge.help_id_at(35, 5), 0xAC00u);
  EXPECT_FALSE(tooltip_text(0xAC00).empty());
}

// The last two cases fix the far edges: 39.9 is still inside the 40-pixel gauge, 40 is not.
TEST(Mouse, CursorsAndTooltipsComeFromTheAreaUnderThePointer) {
  auto module = ModuleFile::open(test::test_module("test_elements"));
  Host host(std::make_unique<NoSystems>());
  GaugeInstance gauge(host, *module);
  gauge.install();
  struct Case {
    double x, y;
    frame::Cursor cursor;
    uint32_t help;
  } cases[] = {
      {12, 2, frame::Cursor::Hand, 0xAB0E},      {20, 10, frame::Cursor::Hand, 0xAB0E},  // overlap: the first child
      {5, 30, frame::Cursor::DownArrow, 0xAB57}, {30, 30, frame::Cursor::Hand, 0xAB57},
      {39.9, 39.9, frame::Cursor::Hand, 0xAB57}, {40, 40, frame::Cursor::None, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(gauge.cursor_at(k.x, k.y), k.cursor) << k.x << "," << k.y;
    EXPECT_EQ(gauge.help_id_at(k.x, k.y), k.help) << k.x << "," << k.y;
  }
  // The same point gave 0xAB0E before the kill.
  gauge.kill();
  EXPECT_EQ(gauge.help_id_at(12, 2), 0u) << "no tooltips once the list is unregistered";
}

// (20, 10) lies in both children, (29, 19) in the first alone.
TEST(Mouse, AmongOverlappingSiblingsTheFirstDeclaredTakesTheClick) {
  EXPECT_EQ(key_events({"click:20,10"}), events({{0x10001, 0}}));
  EXPECT_EQ(key_events({"click:29,19"}), events({{0x10001, 0}}));
}

TEST(Mouse, ARepeatingAreaActsAgainWhileHeldAndAClickAreaOncePerPress) {
  // Pressed at 0, again after 0.4 s and then every 0.1 s: 0.4 .. 0.9.
  EXPECT_EQ(key_events({"dt:0.05", "hold:5,25,0.95"}), events({{0x10003, 1}}, 7));
  // Released before the first repeat is due at 0.4 s, so only the press itself counts.
  EXPECT_EQ(key_events({"dt:0.05", "hold:5,25,0.3"}), events({{0x10003, 1}}, 1));
  // Held well past the repeat delay, yet a LeftClick area answers once.
  EXPECT_EQ(key_events({"hold:30,30,2"}), events({{0x10004, 0}}));
  EXPECT_EQ(key_events({"click:30,30", "click:30,30"}), events({{0x10004, 0}}, 2));
}

TEST(Mouse, TooltipTextsExistForEveryHelpIdThePanelUses) {
  for (uint32_t id : {0xAB57u, 0xAB0Eu, 0xAB3Eu, 0xAC00u, 0xA127u, 0xAD8Fu}) EXPECT_FALSE(tooltip_text(id).empty()) << id;
  // 0 is the help id given where no area lies under the pointer.
  EXPECT_TRUE(tooltip_text(0).empty());
}

}  // namespace
}  // namespace panel
