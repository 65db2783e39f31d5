// The angle-of-attack indexer as the host runs it: the built module file
// loaded, installed and probed, its bitmaps read back from the file.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "aoa_indexer_layout.h"
#include "frame/module.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/test_names.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::state_of;
using namespace frame;

// Element numbers in tree order (a chain, each the child of the one before).
constexpr int PlateEl = 1, BottomChevronEl = 2, TopChevronEl = 3, RingEl = 4;
// The elements that carry the failure list; the plate is left out because it has none and must
// stay drawn.
constexpr int LightEls[] = {BottomChevronEl, TopChevronEl, RingEl};

// Without actions the options suit a ProbeSession, which is then driven step by step through
// run().
panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  return {.module = "aoa_indexer", .actions = actions};
}

// Runs a whole list of actions in one go and returns the report. Tests that need to look at the
// state between updates use a ProbeSession instead.
json probe(const std::vector<std::string>& actions) { return panel::run_probe(options(actions)); }

std::unique_ptr<panel::ModuleFile> open_module() { return panel::test::open_shipped_module("aoa_indexer"); }

// The value stays text, so a case can pass "nan", "-inf" or 4294967496 just as it is written.
std::string set(uint32_t t, const std::string& v) { return panel::test::set_text(t, v); }

TEST(AoaIndexer, DeclaresTheGauge) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "AOAIndexer");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 24);
  EXPECT_EQ(r.at("size"), json({24, 80}));

  const auto module = open_module();
  const auto& elements = module->elements();
  struct Row {
    const char* kind;
    int32_t resource;
    uint32_t image_flags;
  };
  // The rows follow the chain of children: the plate holds the bottom chevron, which holds the top
  // chevron, which holds the ring. Reordering the declarations' children changes this table and
  // the element numbers above.
  static constexpr Row Chain[] = {{"static", 0x1000, 0x1}, {"icon", 0x1100, 0x7}, {"icon", 0x1200, 0x7}, {"icon", 0x1300, 0x7}};
  ASSERT_EQ(r.at("elements").size(), std::size(Chain));
  ASSERT_EQ(elements.size(), std::size(Chain));
  for (size_t i = 0; i < std::size(Chain); ++i) {
    SCOPED_TRACE(i + 1);
    const json& e = r.at("elements").at(i);
    // Row i describes element i + 1, so in an unbranched chain its parent is number i, and the
    // plate's parent is 0.
    EXPECT_EQ(e.at("parent"), int(i));
    EXPECT_EQ(e.at("kind"), Chain[i].kind);
    const ElementHeader* h = elements[i].element;
    EXPECT_EQ(h->resource_id, Chain[i].resource);
    EXPECT_EQ(h->position.x, 0);
    EXPECT_EQ(h->position.y, 0);
    EXPECT_EQ(h->image_flags, Chain[i].image_flags);
    // Only icons may go on to the cast below. The plate stops here, once it is shown to have no
    // failure list that could hide it.
    if (h->kind != ElementKind::Icon) {
      EXPECT_EQ(h->failure_list, nullptr);
      continue;
    }
    // The cast relies on the header being the first member of an icon element and on the kind
    // checked just above.
    auto* icon = reinterpret_cast<const IconElement*>(h);
    EXPECT_EQ(icon->variable.token, 0u) << "the lights bind nothing; their callbacks look up";
    EXPECT_NE(icon->callback.element, nullptr);
    EXPECT_EQ(icon->switch_mode, 3u);
    // Two states mean the bitmap at the resource id and the one after it, so the lit picture of
    // 0x1100 is 0x1101.
    EXPECT_EQ(icon->state_count, 2u);
    ASSERT_NE(h->failure_list, nullptr);
    EXPECT_EQ(h->failure_list[0].key, failure_key::PowerLost);
    EXPECT_EQ(h->failure_list[0].action, FailureAction::NoDraw);
    EXPECT_EQ(h->failure_list[1].key, failure_key::AnnunciatorPower);
    EXPECT_EQ(h->failure_list[1].action, FailureAction::NoDraw);
    // A zero key after the two entries ends the list, so this also shows that no third failure is
    // declared.
    EXPECT_EQ(h->failure_list[2].key, 0u);
  }
}

TEST(AoaIndexer, ShowsATooltipAndTakesNoClicks) {
  const auto module = open_module();
  // The module and the host are declared before the gauge that uses them, so they are destroyed
  // after it. The mouse areas are read only once the gauge is installed.
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);
  gauge.install(0);
  const auto& areas = gauge.mouse().areas();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_FALSE(areas[0].child);
  EXPECT_TRUE(areas[0].inner.empty());
  // The last point lies just inside the far corner of the 24 x 80 plate; with the first it shows
  // that the tooltip spans the whole gauge.
  for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{12.0, 40.0}, std::pair{23.9, 79.9}}) {
    EXPECT_EQ(gauge.help_id_at(x, y), help_id::AoaIndexer) << x << "," << y;
    EXPECT_EQ(gauge.cursor_at(x, y), Cursor::None);
  }
  // With the nose gear at 16384 and the angle at 22000 the ring is lit, and the click falls on its
  // centre (12, 40). The hold is at (12, 14), the middle of the top window. Neither may send a key
  // event.
  const json r = probe({"set:332=16384", "set:349=22000", "click:12,40", "hold:12,14,2", "update"});
  EXPECT_TRUE(r.at("key_events").empty());
}

// The inputs are text so that one table can hold ordinary numbers, NaN and infinities. At most one
// of the three flags is true in a row, because the bands of the angle don't overlap.
struct LightCase {
  const char* position;  // token 332
  const char* flaps;     // token 329
  const char* aoa;       // token 349
  bool bottom, top, ring;
};

// GoogleTest calls this to describe a failing case, which would otherwise be shown as raw bytes.
void PrintTo(const LightCase& c, std::ostream* os) {
  *os << "nose gear " << c.position << ", flaps " << c.flaps << ", angle of attack " << c.aoa;
}

// A value as it may stand in a test name: "-0.5" as "Minus0Point5".
using panel::test::test_name;

class Lights : public testing::TestWithParam<LightCase> {};

// Which light each configuration and angle of attack lights; every light
// stays drawn, lit (1) or dark (0).
TEST_P(Lights, AtAndAroundEveryThreshold) {
  const LightCase& c = GetParam();
  // All three variables are set before the single update, so each callback sees the same complete
  // configuration.
  const json r = probe({set(token::NoseGear, c.position), set(token::Flaps, c.flaps), set(token::AngleOfAttack, c.aoa), "update"});
  EXPECT_EQ(state_of(r, BottomChevronEl), c.bottom ? 1 : 0) << "bottom chevron";
  EXPECT_EQ(state_of(r, TopChevronEl), c.top ? 1 : 0) << "top chevron";
  EXPECT_EQ(state_of(r, RingEl), c.ring ? 1 : 0) << "ring";
  for (int el : {PlateEl, BottomChevronEl, TopChevronEl, RingEl}) EXPECT_TRUE(element(r, el).at("drawn").get<bool>());
  // Each callback looks up its three variables itself, in this order.
  EXPECT_EQ(r.at("lookups"), json({332, 329, 349, 332, 329, 349, 332, 329, 349}));
}

// The rows near 2^32 catch a value cut to 32 bits. An angle of 4294967296 would turn into 0 and
// light the top chevron, not the bottom one, and a position of -4294967096 would turn into 200 and
// enable the lights. A NaN position doesn't block the flaps, since either condition alone is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Table, Lights,
    testing::Values(
        // Not configured for approach: all dark whatever the angle.
        LightCase{"199", "800", "20999", false, false, false}, LightCase{"199", "800", "22000", false, false, false},
        LightCase{"199", "800", "24501", false, false, false}, LightCase{"0", "0", "0", false, false, false},
        LightCase{"199.9", "799.9", "32767", false, false, false},
        // The position at exactly 200 enables the lights; the flaps beyond 800 do.
        LightCase{"200", "0", "22000", false, false, true}, LightCase{"0", "800.5", "22000", false, false, true},
        LightCase{"0", "801", "20999", false, true, false}, LightCase{"16384", "16384", "24501", true, false, false},
        // Enabled: the bands and their edges. Exactly at a threshold nothing is lit.
        LightCase{"200", "0", "20999", false, true, false}, LightCase{"200", "0", "20999.9", false, true, false},
        LightCase{"200", "0", "21000", false, false, false}, LightCase{"200", "0", "21000.1", false, false, true},
        LightCase{"200", "0", "24499.9", false, false, true},
        LightCase{"200", "0", "24500", false, false, false}, LightCase{"200", "0", "24500.1", true, false, false},
        LightCase{"200", "0", "24501", true, false, false}, LightCase{"200", "0", "0", false, true, false},
        LightCase{"200", "0", "32767", true, false, false},
        // Hostile values: NaN enables nothing and lights nothing; infinities
        // and huge numbers fall on their side of every threshold.
        LightCase{"nan", "nan", "22000", false, false, false}, LightCase{"nan", "1000", "22000", false, false, true},
        LightCase{"300", "nan", "nan", false, false, false}, LightCase{"inf", "0", "inf", true, false, false},
        LightCase{"-inf", "inf", "-inf", false, true, false}, LightCase{"-1e300", "-1e300", "22000", false, false, false},
        LightCase{"1e300", "0", "-1e300", false, true, false}, LightCase{"4294967496", "0", "4294967296", true, false, false},
        LightCase{"-4294967096", "0", "22000", false, false, false}),
    [](const testing::TestParamInfo<LightCase>& info) {
      // Test names may hold only letters, digits and underscores and must be unique in the suite,
      // so two rows with the same three inputs would clash.
      return "Position" + test_name(info.param.position) + "Flaps" + test_name(info.param.flaps) + "Aoa" +
             test_name(info.param.aoa);
    });

// The lights follow the aircraft from one update to the next.
TEST(AoaIndexer, FollowsTheApproachFromUpdateToUpdate) {
  // One session runs through all the steps, so variables and light states carry over from one step
  // to the next, unlike in the table above.
  panel::ProbeSession s(options());
  struct Step {
    const char* position;
    const char* flaps;
    const char* aoa;
    int bottom, top, ring;
  };
  // The fifth step raises the gear but leaves the flaps at 16384, which alone keeps the ring lit
  // at 23000. Only the sixth, with both at 0, darkens it at the same angle.
  static constexpr Step Steps[] = {
      {"0", "0", "26000", 0, 0, 0},     {"16384", "0", "26000", 1, 0, 0}, {"16384", "8192", "23000", 0, 0, 1},
      {"16384", "16384", "20000", 0, 1, 0}, {"0", "16384", "23000", 0, 0, 1}, {"0", "0", "23000", 0, 0, 0},
  };
  for (const Step& step : Steps) {
    SCOPED_TRACE(std::string(step.position) + " " + step.flaps + " " + step.aoa);
    s.run(set(token::NoseGear, step.position));
    s.run(set(token::Flaps, step.flaps));
    s.run(set(token::AngleOfAttack, step.aoa));
    s.run("update");
    const json r = s.json();
    EXPECT_EQ(state_of(r, BottomChevronEl), step.bottom);
    EXPECT_EQ(state_of(r, TopChevronEl), step.top);
    EXPECT_EQ(state_of(r, RingEl), step.ring);
  }
}

// The flag tells whether the key takes all three lights away; no key is expected to hide just some
// of them.
struct FailureCase {
  uint32_t key;
  bool hides_the_lights;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << "failure key " << c.key; }

class Failure : public testing::TestWithParam<FailureCase> {};

// Keys 20 and 21 hide all three lights, even the one its callback lights;
// the plate stays, and no other key does anything.
TEST_P(Failure, HidesOnlyTheLightsUnderKeys20And21) {
  const FailureCase& c = GetParam();
  // With the gear down, 20000 lights the top chevron, 23000 the ring and 26000 the bottom chevron,
  // so each light is once the lit one when the failure strikes.
  for (const char* aoa : {"20000", "23000", "26000"}) {
    SCOPED_TRACE(aoa);
    panel::ProbeSession s(options());
    // The first update runs before the failure, so the lights have already been drawn when it sets
    // in.
    for (const std::string& a : {set(token::NoseGear, "16384"), set(token::AngleOfAttack, aoa), std::string("update")}) s.run(a);
    s.run("fail:" + std::to_string(c.key));
    s.run("update");
    const json r = s.json();
    EXPECT_TRUE(element(r, PlateEl).at("drawn").get<bool>());
    int lit = 0;
    for (int el : LightEls) {
      EXPECT_EQ(element(r, el).at("drawn").get<bool>(), !c.hides_the_lights) << el;
      // The state is counted even for a light that isn't drawn: the failure suppresses the
      // drawing, not the choice of state.
      lit += state_of(r, el) == 1;
    }
    EXPECT_EQ(lit, 1) << "the callbacks still run and choose their light";
    // Two updates have run by now, so nine look-ups, three callbacks times three variables, are
    // those of the latest update alone.
    EXPECT_EQ(r.at("lookups").size(), 9u);

    // Nothing is set again after the repair; the lights must return on the next update by
    // themselves.
    s.run("repair:" + std::to_string(c.key));
    s.run("update");
    for (int el : LightEls) EXPECT_TRUE(element(s.json(), el).at("drawn").get<bool>()) << el;
  }
}

// Only the first two keys stand in the lights' failure list. The others must change nothing, air
// data among them, although the lights depend on the angle of attack.
INSTANTIATE_TEST_SUITE_P(Keys, Failure,
                         testing::Values(FailureCase{failure_key::PowerLost, true},
                                         FailureCase{failure_key::AnnunciatorPower, true},
                                         FailureCase{failure_key::PitotIcing, false},
                                         FailureCase{failure_key::FuelQuantitySensing, false},
                                         FailureCase{failure_key::AirData, false}, FailureCase{failure_key::Adf, false},
                                         FailureCase{failure_key::Com, false},
                                         FailureCase{failure_key::FuelFlowSensing, false},
                                         FailureCase{failure_key::NavDme, false},
                                         FailureCase{failure_key::Transponder, false},
                                         FailureCase{failure_key::StaticBlocked, false}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return "Key" + std::to_string(info.param.key);
                         });

TEST(AoaIndexer, BothPowerFailuresTogetherHideTheLightsUntilBothAreRepaired) {
  panel::ProbeSession s(options());
  // The tokens are 332 for the nose gear and 349 for the angle of attack, and 20 and 21 are the
  // two power failures. After key 20 is repaired, key 21 must still hide the lights on its own.
  for (const char* a : {"set:332=16384", "set:349=23000", "fail:20", "fail:21", "update", "repair:20", "update"}) s.run(a);
  for (int el : LightEls) EXPECT_FALSE(element(s.json(), el).at("drawn").get<bool>()) << el;
  s.run("repair:21");
  s.run("update");
  // The angle of 23000 set at the start still lies between 21000 and 24500, so the ring comes back
  // lit.
  EXPECT_EQ(state_of(s.json(), RingEl), 1);
  EXPECT_TRUE(element(s.json(), RingEl).at("drawn").get<bool>());
}

// Hostile values on every token the callbacks look up, with and without the
// power failures: every light shows a state it has.
TEST(AoaIndexer, HostileValuesOnEveryLookedUpToken) {
  // The helper returns the tokens that were looked up. Comparing them with the full list shows
  // that no variable of the callbacks escaped the hostile values, and a new look-up has to be
  // added here.
  const auto tokens = panel::test::expect_defined_under_hostile_values(
      "aoa_indexer", {failure_key::PowerLost, failure_key::AnnunciatorPower});
  EXPECT_EQ(tokens, (std::vector<uint32_t>{token::NoseGear, token::Flaps, token::AngleOfAttack}));
}

// ---- The bitmaps, read back from the module file.

using panel::test::red, panel::test::green, panel::test::blue;

TEST(AoaIndexer, BitmapsHaveTheirSizesAndDepths) {
  const auto module = open_module();
  // Each row is id, width, height and colour depth. The lit ring is the one bitmap packed with 24
  // bits; the others use an 8-bit palette.
  static constexpr panel::test::BitmapSize Bitmaps[] = {{0x1000, 24, 80, 8},  {0x1100, 24, 80, 8}, {0x1101, 24, 80, 8},
                                                        {0x1200, 24, 80, 8},  {0x1201, 24, 80, 8}, {0x1300, 24, 80, 8},
                                                        {0x1301, 24, 80, 24}};
  panel::test::expect_bitmap_sizes(*module, Bitmaps);
  // State 0 of every light draws nothing.
  for (int32_t id : {0x1100, 0x1200, 0x1300})
    for (uint32_t p : module->bitmap(id)->pixels) ASSERT_EQ(p, 0u) << id;
  // The plate: grey-mauve (red and blue above green), nothing black inside its rounded corners.
  const panel::Bitmap& plate = *module->bitmap(0x1000);
  // The plate's corners have a radius of 3, so rows 3 to 76 are painted across the full width. A
  // pixel of 0 there would be the key colour.
  for (int y = 3; y < 77; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_NE(plate.at(x, y), 0u) << x << "," << y;
  // Column 1 is left of the windows, which start at column 3, so this pixel shows the bare
  // gradient about halfway down, near 0x6A in red.
  const uint32_t rim = plate.at(1, 40);
  EXPECT_GT(red(rim), green(rim));
  EXPECT_GT(blue(rim), green(rim));
  EXPECT_GT(red(rim), 0x50);
}

// The colour is a literal of its own, so a change to the layout's colour constants shows up as a
// failure.
struct LitCase {
  const char* name;
  int32_t id;
  frame::Box window;
  uint32_t rgb;
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

class LitSymbol : public testing::TestWithParam<LitCase> {};

// The far edges are excluded: the top window {3, 3, 18, 22} holds columns 3 to 20 and rows 3 to
// 24.
bool inside(const frame::Box& b, int x, int y) { return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height; }
// The outline colour 0xC8C0CC passes in all three channels, while the plate's brightest tone
// 0x7A6C7A fails, so only outline pixels count.
bool pale(uint32_t c) { return red(c) > 0x90 && green(c) > 0x90 && blue(c) > 0x90; }

// Each lit symbol: its colour, inside its own window only, covering the pale
// outline the plate shows there, centred in the window.
TEST_P(LitSymbol, CoversItsOutlineInItsWindow) {
  const LitCase& c = GetParam();
  const auto module = open_module();
  const panel::Bitmap& lit = *module->bitmap(c.id);
  const panel::Bitmap& plate = *module->bitmap(0x1000);
  int exact = 0, shown = 0, outline = 0;
  double sum_x = 0, sum_y = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t p = lit.at(x, y);
      // The outline is checked before dark pixels are skipped, because a lit bitmap that leaves
      // part of it uncovered has its 0 exactly there.
      if (pale(plate.at(x, y)) && inside(c.window, x, y)) {
        ++outline;
        EXPECT_NE(p, 0u) << "outline at " << x << "," << y << " left uncovered";
      }
      if (p == 0) continue;
      EXPECT_TRUE(inside(c.window, x, y)) << x << "," << y;
      ++shown;
      exact += p == c.rgb;
      // Half a pixel is added to measure from pixel centres, so a symmetric symbol averages x =
      // 12, the middle of a window that starts at 3 and is 18 wide.
      sum_x += x + 0.5;
      sum_y += y + 0.5;
    }
  EXPECT_GT(outline, 20) << "the plate outlines the symbol";
  EXPECT_GT(shown, 60);
  // Only a third has to match exactly, since edge pixels are blended with the window's dark
  // colour.
  EXPECT_GT(exact, shown / 3) << "lit in its colour, softened only along its edges";
  EXPECT_NEAR(sum_x / shown, c.window.x + c.window.width / 2.0, 0.5);
  EXPECT_NEAR(sum_y / shown, c.window.y + c.window.height / 2.0, 1.5) << "a chevron's weight lies towards its arms";
}

INSTANTIATE_TEST_SUITE_P(Table, LitSymbol,
                         testing::Values(LitCase{"BottomChevronAmber", 0x1101, aoa_indexer::BottomWindow, 0xC6845A},
                                         LitCase{"TopChevronRed", 0x1201, aoa_indexer::TopWindow, 0xA53129},
                                         LitCase{"RingGreen", 0x1301, aoa_indexer::MiddleWindow, 0x00FF00}),
                         [](const testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

// The chevrons point the way the pilot is to move the nose: the top one
// down (its point below its arms), the bottom one up.
TEST(AoaIndexer, ChevronsPointDownAtTheTopAndUpAtTheBottom) {
  const auto module = open_module();
  // The chevron's point lies at x = 12, on the border of columns 11 and 12, so ink in either one
  // counts.
  auto ink_rows_at_centre_column = [&](int32_t id) {
    const panel::Bitmap& lit = *module->bitmap(id);
    std::vector<int> rows;
    for (int y = 0; y < 80; ++y)
      if (lit.at(11, y) != 0 || lit.at(12, y) != 0) rows.push_back(y);
    return rows;
  };
  // The arms begin at 12 - 7.5 = 4.5, which makes column 5 the first one fully inside them.
  auto ink_rows_at_edge_column = [&](int32_t id) {
    const panel::Bitmap& lit = *module->bitmap(id);
    std::vector<int> rows;
    for (int y = 0; y < 80; ++y)
      if (lit.at(5, y) != 0) rows.push_back(y);
    return rows;
  };
  for (auto [id, down] : {std::pair{0x1201, true}, std::pair{0x1101, false}}) {
    SCOPED_TRACE(id);
    const auto centre = ink_rows_at_centre_column(id), edge = ink_rows_at_edge_column(id);
    // Both lists must have entries before front() and back() are called on them, which is
    // undefined for an empty vector.
    ASSERT_FALSE(centre.empty());
    ASSERT_FALSE(edge.empty());
    // The middle of the inked rows stands for the height of each part. In the top chevron the
    // point covers about 15.6 to 20 and the arm at column 5 about 9 to 13.4, so they lie some 6.6
    // rows apart, well over the 3 required.
    const double centre_y = (centre.front() + centre.back()) / 2.0, edge_y = (edge.front() + edge.back()) / 2.0;
    if (down) {
      EXPECT_GT(centre_y, edge_y + 3);
    } else {
      EXPECT_LT(centre_y, edge_y - 3);
    }
  }
}

}  // namespace
