// The left engine's fire light through its module file: the lamp's states
// from the fire warning variable, the two failure keys that darken it, no
// mouse areas, and the bitmaps as the host reads them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame/module.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"
#include "tests/icon_values.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::set_action;
using panel::test::state_of;
namespace token = frame::token;
namespace failure_key = frame::failure_key;

// Numbers in the report start at 1; subtract 1 to index elements() or display().
constexpr int BackgroundEl = 1, LampEl = 2;

// Runs the actions in order and returns the report made after the last one, so a variable or
// failure must come before the update meant to show it.
json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "fire_left", .actions = actions});
}

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("fire_left"); }

TEST(FireLeft, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Engine Fire Left");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 50);
  EXPECT_EQ(r.at("size"), json({50, 27}));
  // The count is asserted before the elements are looked up by number.
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("kind"), "static");
  EXPECT_EQ(element(r, LampEl).at("kind"), "icon");
  EXPECT_EQ(element(r, LampEl).at("parent"), BackgroundEl);

  // Opened beside the report to reach pointers and raw fields: the mouse area list, the failure
  // lists and the callback.
  const auto module = open_module();
  EXPECT_EQ(module->gauge().mouse_areas, nullptr) << "no mouse area list";
  const frame::ElementHeader* background = module->elements()[BackgroundEl - 1].element;
  EXPECT_EQ(background->resource_id, 0x1000);
  EXPECT_EQ(background->image_flags, 0x1u);
  // Without a list the background stays drawn under any failure, which the Failures cases rely on.
  EXPECT_EQ(background->failure_list, nullptr);
  auto* lamp = reinterpret_cast<const frame::IconElement*>(module->elements()[LampEl - 1].element);
  EXPECT_EQ(lamp->header.resource_id, 0x1100);
  EXPECT_EQ(lamp->header.position.x, 0);
  EXPECT_EQ(lamp->header.position.y, 0);
  EXPECT_EQ(lamp->header.image_flags, 0x7u);
  EXPECT_EQ(lamp->variable.token, token::FireLeft);
  EXPECT_EQ(lamp->switch_mode, 3u);
  EXPECT_EQ(lamp->state_count, 2u);
  // With no callback the variable's own value picks the state: 0 gives bitmap 0x1100 and 1 gives
  // 0x1101.
  EXPECT_EQ(lamp->callback.element, nullptr) << "the variable is shown as it is";
  // Asserted, because the records are read through this pointer below.
  ASSERT_NE(lamp->header.failure_list, nullptr);
  const frame::FailureRecord* f = lamp->header.failure_list;
  EXPECT_EQ(f[0].key, failure_key::PowerLost);
  EXPECT_EQ(f[0].action, frame::FailureAction::NoDraw);
  EXPECT_EQ(f[1].key, failure_key::AnnunciatorPower);
  EXPECT_EQ(f[1].action, frame::FailureAction::NoDraw);
  // The module lists two failures; the record after them has key 0 and ends the list.
  EXPECT_EQ(f[2].key, 0u);
}

// The values come from a table shared with other tests of icons that show their variable
// unconverted.
class LampStates : public testing::TestWithParam<panel::test::AsIsIconValue> {};

// With no conversion the lamp shows state 0 at exactly 0 and lights FIRE at
// exactly 1; 1.5, 0.99, 2^32 + 1 or NaN equal no state and show nothing.
TEST_P(LampStates, ShowTheFireWarningAsItIs) {
  const panel::test::AsIsIconValue& c = GetParam();
  const json r = probe({set_action(token::FireLeft, c.value), "update"});
  // Even a value that matches no state leaves the element drawn; what changes is the state.
  EXPECT_TRUE(element(r, LampEl).at("drawn").get<bool>());
  // The 2 is the lamp's number of states, so a value of 2 is already past the last one.
  EXPECT_EQ(state_of(r, LampEl), panel::test::as_is_state(c, 2));
}

INSTANTIATE_TEST_SUITE_P(Table, LampStates, testing::ValuesIn(panel::test::as_is_icon_values()), panel::test::as_is_name);

struct FailureCase {
  const char* name;
  // A list, so that one case can fail both keys together.
  std::vector<uint32_t> keys;
  bool dark;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public testing::TestWithParam<FailureCase> {};

// Either key alone darkens a burning lamp; the others leave it lit.
TEST_P(Failures, DarkenTheLampUnderEitherKey) {
  const FailureCase& c = GetParam();
  // The lamp is set burning first; a dark one would hide whether the failure did anything.
  std::vector<std::string> actions = {set_action(token::FireLeft, 1)};
  for (uint32_t key : c.keys) actions.push_back("fail:" + std::to_string(key));
  // The update goes last, after every failure is in place, so one pass shows their joint effect.
  actions.push_back("update");
  const json r = probe(actions);
  // The failure must stop at the lamp and leave its parent drawn.
  EXPECT_TRUE(element(r, BackgroundEl).at("drawn").get<bool>());
  EXPECT_EQ(element(r, LampEl).at("drawn").get<bool>(), !c.dark);
}

// The last two keys are not in the lamp's list and show that an unrelated failure leaves it
// burning.
INSTANTIATE_TEST_SUITE_P(
    Keys, Failures,
    testing::Values(FailureCase{"power_lost", {failure_key::PowerLost}, true},
                    FailureCase{"annunciator_power", {failure_key::AnnunciatorPower}, true},
                    FailureCase{"both", {failure_key::PowerLost, failure_key::AnnunciatorPower}, true},
                    FailureCase{"fuel_quantity_sensing", {failure_key::FuelQuantitySensing}, false},
                    FailureCase{"pitot_icing", {failure_key::PitotIcing}, false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(FireLeft, RepairedTheLampShowsAgain) {
  // The update between the two runs the gauge once with the key failed, so the final one has to
  // recover from that and not merely start clean.
  const json r = probe({set_action(token::FireLeft, 1), "fail:21", "update", "repair:21", "update"});
  EXPECT_TRUE(element(r, LampEl).at("drawn").get<bool>());
  // The variable was set once, before the failure, so state 1 shows that its value outlasted the
  // repair.
  EXPECT_EQ(state_of(r, LampEl), 1);
}

TEST(FireLeft, TakesNoClicksAndShowsNoTooltip) {
  panel::ProbeSession s({.module = "fire_left"});
  // The lamp is lit and pressed at its middle, (25, 13) of 50 by 27, both briefly and for a
  // second, so neither a click nor a repeat could slip through.
  for (const std::string& a : {set_action(token::FireLeft, 1), std::string("update"), std::string("click:25,13"), std::string("hold:25,13,1")}) s.run(a);
  EXPECT_TRUE(s.json().at("key_events").empty());
  EXPECT_TRUE(s.json().at("lookups").empty()) << "it looks up nothing itself";
  // A help id of 0 means no tooltip at this point.
  EXPECT_EQ(s.gauge().help_id_at(25, 13), 0u);
  EXPECT_FALSE(s.gauge().takes_clicks());
}

// The demonstration flight tests the fire warning after power-up: the lamp
// lit for those seconds and dark before and after.
TEST(FireLeft, LightsForTheFireTestInTheDemonstrationFlight) {
  // Seconds lit inside and outside the test, summed from samples of 1/18 s.
  double lit_in_test_s = 0, lit_otherwise_s = 0;
  panel::test::fly_demo_flight("fire_left", 30, [&](double t, const std::vector<panel::ElementDisplay>& d) {
    // Being drawn is not enough to count as lit, since the dark state has a bitmap of its own that
    // is drawn at 0.
    const bool lit = d[LampEl - 1].drawn && d[LampEl - 1].state == 1;
    // The window is 2.6 s long and more than 2.4 s must be lit, which forgives about three
    // samples. The stretches from 7.8 to 8.2 and from 10.8 to 11.2 count for neither sum, so the
    // exact moment of switching does not matter.
    if (t > 8.2 && t < 10.8) lit_in_test_s += lit / 18.0;
    else if (t < 7.8 || t > 11.2) lit_otherwise_s += lit / 18.0;
  });
  EXPECT_GT(lit_in_test_s, 2.4);
  // Exactly 0 is reachable because the dark samples add nothing but zeros.
  EXPECT_EQ(lit_otherwise_s, 0);
}

TEST(FireLeft, StaysDefinedUnderHostileValues) {
  // One token is expected back, as the fire warning is the gauge's sole variable.
  EXPECT_EQ(panel::test::expect_defined_under_hostile_values("fire_left", {failure_key::PowerLost}),
            std::vector<uint32_t>{token::FireLeft});
}

// ---- Bitmaps, as the host reads them from the file.

uint8_t red(uint32_t c) { return uint8_t(c >> 16); }
// The narrowing cast keeps the low byte, so the red left above the green after the shift is
// dropped.
uint8_t green(uint32_t c) { return uint8_t(c >> 8); }
uint8_t blue(uint32_t c) { return uint8_t(c); }

TEST(FireLeft, BitmapsHaveTheirSizesAndDepth) {
  const auto module = open_module();
  // Background, dark lamp and lit lamp, and no bitmap beyond these.
  EXPECT_EQ(module->bitmaps().size(), 3u);
  for (int32_t id : {0x1000, 0x1100, 0x1101}) {
    SCOPED_TRACE(id);
    const panel::Bitmap* b = module->bitmap(id);
    // Asserted before the fields are read through the pointer.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 50);
    EXPECT_EQ(b->height, 27);
    EXPECT_EQ(b->depth, 24);
  }
  // These two are key colour throughout, so a dark lamp leaves what is behind the gauge visible.
  // The assertion stops at the first wrong pixel instead of reporting up to 1350.
  for (int32_t id : {0x1000, 0x1100})
    for (uint32_t c : module->bitmap(id)->pixels) ASSERT_EQ(c, 0u) << "nothing shows: " << id;
}

// Lit: a red face with no key colour, more orange towards its ends, and FIRE
// in dark red inside x 12 to 39, rows 9 to 18, and nowhere else.
TEST(FireLeft, LitLampPicture) {
  const auto module = open_module();
  const panel::Bitmap& lit = *module->bitmap(0x1101);
  // Counts the legend's pixels, so that a lamp with no lettering cannot pass just because no ink
  // lies outside the box.
  int legend = 0;
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x) {
      const uint32_t c = lit.at(x, y);
      // The lit lamp has no transparent pixel, unlike the start buttons' lit face with its open
      // corners.
      ASSERT_NE(c, 0u) << x << "," << y;
      // Tells ink from face by colour: the legend's 0x8B1523 has red 139, below 192 and more than
      // twice its green of 21, while the face's red of 244 is too bright to count.
      const bool dark_red = red(c) < 0xC0 && red(c) > 2 * green(c);
      if (!dark_red) continue;
      ++legend;
      EXPECT_TRUE(x >= 12 && x <= 39 && y >= 9 && y <= 18) << "legend ink outside its box at " << x << "," << y;
    }
  // The box holds 28 by 10 = 280 pixels, so 60 asks for a fair share of ink without fixing the
  // letter shapes.
  EXPECT_GT(legend, 60) << "four capitals";
  // Halfway across and above the legend, where the edge shading has almost faded; the tolerance of
  // 20 takes up what is left of it.
  const uint32_t face = lit.at(25, 4);
  EXPECT_NEAR(red(face), 0xF4, 0x14);
  EXPECT_NEAR(green(face), 0x48, 0x14);
  EXPECT_NEAR(blue(face), 0x3C, 0x14);
  // The two columns mirror each other, and they are compared with the middle of the same row, so
  // the shading at the top weighs equally on both sides. Orange differs from the face chiefly in
  // its green, 0x9A at the very edge against 0x48.
  for (int x : {1, 48}) EXPECT_GT(green(lit.at(x, 4)), green(lit.at(25, 4)) + 0x20) << "orange towards the end at " << x;
  // The second column of the legend's box, at half its height, where the stroke should be solid
  // enough to show the ink's own colour.
  const uint32_t ink = lit.at(13, 13);  // the F's upright
  EXPECT_NEAR(red(ink), 0x8B, 0x20);
  EXPECT_LT(green(ink), 0x30);
}

}  // namespace
