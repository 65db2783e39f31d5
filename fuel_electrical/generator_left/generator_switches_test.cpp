// The two generator switches through their built module files, loaded and
// driven by the host: one event and a return value of 1 per click anywhere on
// the switch, the lever as the host reports it, the tooltips that tell the
// sides apart, no failures, and the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/help_ids.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::event_ids;
using panel::test::mouse_function_calls;
using panel::test::state_of;
namespace token = frame::token;
namespace key_event = frame::key_event;
namespace help_id = frame::help_id;

// Elements are numbered from one, parent before child, so an index into module->elements() has to
// subtract one.
constexpr int BackgroundEl = 1, LeverEl = 2;
// Entries also count from one. The two tooltip parents take 1 and 2, so another area declared
// before the child would shift this number.
constexpr int SwitchArea = 3;  // the child's entry in the mouse area list

struct Side {
  const char* module;
  const char* gauge;
  uint32_t token;
  uint32_t event;
  uint32_t gauge_help_id;
  uint32_t switch_help_id;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Side.
// Without it a failing case would print the struct's raw bytes.
void PrintTo(const Side& s, std::ostream* os) { *os << s.module; }

constexpr Side Sides[] = {
    {"generator_left", "GeneratorLeft", token::GeneratorLeftSwitch, key_event::GeneratorLeft, help_id::None,
     help_id::GeneratorLeft},
    {"generator_right", "GeneratorRight", token::GeneratorRightSwitch, key_event::GeneratorRight,
     help_id::GeneratorRight, help_id::GeneratorRight},
};

class GeneratorSwitch : public testing::TestWithParam<Side> {
 protected:
  // With systems off no aircraft answers the key event, so the lever keeps the value a test sets.
  // Only the flip test turns them on.
  panel::ProbeOptions options(const std::vector<std::string>& actions = {}, bool systems = false) const {
    return {.module = GetParam().module, .systems = systems, .actions = actions};
  }
  // Runs the whole list of actions in one go and returns the final report. Tests that look at the
  // state between actions use a ProbeSession instead.
  json probe(const std::vector<std::string>& actions, bool systems = false) const {
    return panel::run_probe(options(actions, systems));
  }
  std::string set_lever(double v) const { return panel::test::set_action(int(GetParam().token), v); }
};

std::string click(double x, double y) { return panel::test::click_action(x, y); }

TEST_P(GeneratorSwitch, DeclaresTheGauge) {
  const Side& side = GetParam();
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), side.gauge);
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 19);
  EXPECT_EQ(r.at("size"), json({19, 40}));
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("resource"), 0x1000);
  EXPECT_EQ(element(r, LeverEl).at("parent"), BackgroundEl);
  EXPECT_EQ(element(r, LeverEl).at("kind"), "icon");

  const auto module = panel::test::open_shipped_module(side.module);
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  // The cast relies on the header lying at the start of IconElement, as GeneratorIconCallback does
  // too. It is meaningful only because the element's kind was checked above to be an icon.
  auto* lever = reinterpret_cast<const frame::IconElement*>(module->elements()[LeverEl - 1].element);
  EXPECT_EQ(lever->header.resource_id, 0x1100);
  EXPECT_EQ(lever->header.image_flags, 0x3u);
  EXPECT_EQ(lever->state_count, 2u);
  EXPECT_EQ(lever->switch_mode, 3u);
  EXPECT_EQ(lever->variable.token, side.token);
  EXPECT_NE(lever->callback.element, nullptr) << "GeneratorIconCallback";
  for (const panel::ElementInfo& e : module->elements()) EXPECT_EQ(e.element->failure_list, nullptr);
  EXPECT_EQ(module->elements()[BackgroundEl - 1].element->image_flags, 0x1u);

  panel::ProbeSession s(options());
  using frame::Cursor;
  // All three areas cover the same rectangle, so their order matters: the outer parent, the inner
  // parent, then the child. The parents carry the tooltips and no click function; the child is the
  // reverse.
  const panel::test::AreaCase areas[] = {
      {0, 0, 19, 40, Cursor::None, side.gauge_help_id, 0, 0, false},
      {0, 0, 19, 40, Cursor::None, side.switch_help_id, 0, 0, false},
      {0, 0, 19, 40, Cursor::Hand, 0, frame::MouseFlags::LeftClick, 0, true},
  };
  panel::test::expect_areas(s.gauge(), areas);
  // The inner parent's tooltip has to win. Only the left side can show this, since its outer
  // parent has none; on the right both ids are equal.
  EXPECT_EQ(s.gauge().help_id_at(9, 20), side.switch_help_id);
}

// Anywhere on the switch, up or down: exactly one event per click, with the
// value 0, and the click function returns 1.
TEST_P(GeneratorSwitch, EveryClickSendsOneEventAndReturnsOne) {
  const Side& side = GetParam();
  for (double lever : {0.0, 1.0}) {
    SCOPED_TRACE(lever);
    // A new session for each lever position, because events pile up in the report and the count
    // below starts from zero.
    panel::ProbeSession s(options());
    s.run(set_lever(lever));
    s.run("update");
    size_t clicks = 0;
    // Four columns by six rows make 24 clicks. 18.99 and 39.99 lie just inside the far edges, and
    // 19.99 and 20 straddle the row where the shutoff switches split into halves.
    for (double x : {0.0, 9.0, 18.0, 18.99})
      for (double y : {0.0, 14.0, 19.99, 20.0, 39.0, 39.99}) {
        s.run(click(x, y));
        ++clicks;
      }
    // The far edges are exclusive: x = 19 and y = 40 already miss. These clicks are not counted,
    // so an event from one of them would make the lists below too long.
    for (const char* outside : {"click:19,10", "click:5,40", "click:-0.01,30"}) s.run(outside);
    const json r = s.json();
    EXPECT_EQ(event_ids(r), std::vector<uint32_t>(clicks, side.event));
    EXPECT_EQ(mouse_function_calls(r), (std::vector<std::pair<int, int>>(clicks, {SwitchArea, 1})));
    EXPECT_EQ(state_of(r, LeverEl), int(lever)) << "the click alone moves nothing";
  }
  EXPECT_EQ(event_ids(probe({"hold:9,20,3"})), std::vector<uint32_t>{side.event}) << "held: once";
}

struct LeverCase {
  const char* name;
  double value;
  int state;  // -1: only the background's lever-down picture
};

// The callback hands the value on unchanged.
TEST_P(GeneratorSwitch, ShowsTheLeverAsTheHostDeliversIt) {
  const LeverCase cases[] = {
      {"down", 0, 0},   {"up", 1, 1},            {"minus one", -1, -1}, {"two", 2, -1},
      {"half", 0.5, -1}, {"nearly two", 1.99, -1}, {"huge", 1e300, -1},
      {"one and a half", 1.5, -1}, {"two to the 32 and one", 4294967297.0, -1},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), -1},
  };
  // Each value gets its own run, so no picture carries over from the case before. The fractions
  // catch rounding or truncation (1.99 must not show as 1), and 4294967297 would turn into 1 if
  // cut to 32 bits.
  for (const LeverCase& c : cases) EXPECT_EQ(state_of(probe({set_lever(c.value), "update"}), LeverEl), c.state) << c.name;
}

// The aircraft flips the switch on every event; the lever follows on the
// next update.
TEST_P(GeneratorSwitch, TheAircraftFlipsTheSwitchOnEveryClick) {
  panel::ProbeSession s(options({}, true));
  s.run("update");
  EXPECT_EQ(state_of(s.json(), LeverEl), 0);
  // Going up, down and up again tells a flip from an event that merely sets the lever.
  for (int expected : {1, 0, 1}) {
    s.run("click:9,20");
    s.run("update");
    EXPECT_EQ(state_of(s.json(), LeverEl), expected);
  }
}

TEST_P(GeneratorSwitch, ListsNoFailures) {
  for (uint32_t key : panel::test::failure_keys_to_try()) {
    // The failure is set before the update so that the drawing runs with it active. The lever is
    // put up so that the expected state differs from the resting 0.
    const json r = probe({set_lever(1), "fail:" + std::to_string(key), "update", "click:9,20"});
    EXPECT_TRUE(element(r, BackgroundEl).at("drawn").get<bool>()) << key;
    EXPECT_TRUE(element(r, LeverEl).at("drawn").get<bool>()) << key;
    EXPECT_EQ(state_of(r, LeverEl), 1) << key;
    EXPECT_EQ(event_ids(r), std::vector<uint32_t>{GetParam().event}) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(BothSides, GeneratorSwitch, testing::ValuesIn(Sides),
                         [](const testing::TestParamInfo<Side>& info) { return std::string(info.param.module); });

// ---- Pictures ----

bool bright(uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0; }

TEST(GeneratorPictures, BothSidesShowTheSameLeverDownAndUp) {
  const auto left = panel::test::open_shipped_module("generator_left");
  const auto right = panel::test::open_shipped_module("generator_right");
  ASSERT_EQ(left->bitmaps().size(), 3u);
  for (int32_t id : {0x1000, 0x1100, 0x1101}) {
    SCOPED_TRACE(id);
    const panel::Bitmap* b = left->bitmap(id);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(right->bitmap(id), nullptr);
    EXPECT_EQ(b->width, 19);
    EXPECT_EQ(b->height, 40);
    EXPECT_EQ(b->depth, 8);
    EXPECT_EQ(b->pixels, right->bitmap(id)->pixels);
  }
  EXPECT_EQ(left->bitmap(0x1000)->pixels, left->bitmap(0x1100)->pixels) << "the background is the lever down";

  const panel::Bitmap& down = *left->bitmap(0x1100);
  const panel::Bitmap& up = *left->bitmap(0x1101);
  // Counts the bright pixels in a block of rows and columns, both ends included.
  auto lit = [](const panel::Bitmap& b, int from, int to, int x0, int x1) {
    int n = 0;
    for (int y = from; y <= to; ++y)
      for (int x = x0; x <= x1; ++x) n += bright(b.at(x, y));
    return n;
  };
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 19; ++x) ASSERT_EQ(down.at(x, y), 0u) << x << "," << y;
  // The raised knob is centred at 10.5 with radius 1.5, so it starts at row 9; row 8 is left
  // unchecked as a margin.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 19; ++x) ASSERT_EQ(up.at(x, y), 0u) << x << "," << y;
  // The icon is transparent where a pixel is 0 and lies over the lever-down background, so a hole
  // in the housing would let the lowered lever show through.
  for (const panel::Bitmap* b : {&down, &up})
    for (int y = 15; y < 40; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_NE(b->at(x, y), 0u) << "housing at " << x << "," << y;
  // The bright knob: lowered at rows 36 to 38, raised at rows 9 to 11 and
  // leaning right; nothing of the lowered lever under the raised one.
  EXPECT_GT(lit(down, 36, 38, 0, 18), 2);
  EXPECT_GT(lit(up, 9, 11, 0, 18), 2);
  // Nine columns on either side of the middle one, column 9. The knob spans x from 9 to 12, so its
  // pixels beyond the middle fall in columns 10 and 11.
  EXPECT_GT(lit(up, 9, 11, 10, 18), lit(up, 9, 11, 0, 8));
  EXPECT_EQ(lit(up, 30, 39, 0, 18), 0);
  // The collar is light, the block across the middle dark red, the plate's
  // edge lighter on the right and the lower left corner dark red.
  EXPECT_TRUE(bright(down.at(7, 16)) || bright(down.at(8, 16)));
  // One sample from each painted shape: the block fills rows 22 to 28, the corner triangle widens
  // downwards from row 32, and the edge strip takes columns 16 to 18.
  const uint32_t block = down.at(3, 25), corner = down.at(1, 38), edge = down.at(17, 33);
  // Red more than twice green tells the dark red from the nearly grey plate: 0x6E against 2 * 0x1D
  // is 110 over 58, while the plate's 0x6A against 2 * 0x65 falls far short.
  EXPECT_GT((block >> 16) & 0xFF, 2 * ((block >> 8) & 0xFF));
  EXPECT_GT((corner >> 16) & 0xFF, 2 * ((corner >> 8) & 0xFF));
  // The threshold lies between the two gradients: the edge's green runs from 0x96 down to 0x78,
  // the plate's from 0x65 down to 0x46.
  EXPECT_GT((edge >> 8) & 0xFF, 0x70u);
}

}  // namespace
