// The landing gear panel through its built module file, loaded and driven by
// the host: the lamps on the gear position, the handle, the gear warning's
// six conditions and its look-ups, the two click areas, the failure that
// hides the lamps and the warning, the gear moving through its transit on
// the simulated aircraft, and the bitmaps read back from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/failure_keys.h"
#include "frame/help_ids.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "host/compose/panel_session.h"
#include "host/probe/probe.h"
#include "landing_gear_bitmaps.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::state_of;
namespace token = frame::token;
namespace failure_key = frame::failure_key;

// Element numbers in tree order: one chain, each the child of the one before.
constexpr int BackgroundEl = 1, GreenLampsEl = 2, RedLampsEl = 3, HandleEl = 4, WarningEl = 5;
// Element numbers start at 1, so an array with one entry per element is read at i - 1. The rows of
// the declaration test and the drawn flags of the power loss test take their length from this
// count.
constexpr int ElementCount = 5;

// Takes the whole action list at once. A test that wants to go on from an earlier probe appends to
// its list and passes all of it again, so the earlier actions are repeated first.
json probe(const std::vector<std::string>& actions) {
  return panel::run_probe({.module = "landing_gear", .actions = actions});
}
std::string set(uint32_t t, double value) { return panel::test::set_action(int(t), value); }
std::string fail(uint32_t key) { return "fail:" + std::to_string(key); }
// std::to_string writes six decimals, so 59.5 becomes "59.500000". The points below lie on whole
// or half pixels, which this text holds exactly.
std::string click(double x, double y) { return "click:" + std::to_string(x) + "," + std::to_string(y); }

// ---- Declarations ----

TEST(LandingGear, ModuleFileChecksClean) {
  const std::string path = panel::resolve_module("landing_gear", panel::default_module_dir());
  // Comparing with an empty list, rather than testing for emptiness, makes a failing run print the
  // problems themselves.
  EXPECT_EQ(panel::ModuleFile::problems(path), std::vector<std::string>{});
}

TEST(LandingGear, DeclaresTheGaugeAndItsChain) {
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), "Landing Gear");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 98);
  // The size is written out instead of taken from PanelSize, so a change to the header's constant
  // that reaches the module fails here until the test is changed too.
  EXPECT_EQ(r.at("size"), json::array({98, 124}));

  // One row for each element, in chain order. A token of 0 on an icon means it is bound to no
  // variable, as for the warning. The token and switch mode of the static row are not compared,
  // because the loop leaves a static element before it reaches them.
  struct Row {
    const char* kind;
    int32_t resource;
    uint32_t token;
    uint32_t switch_mode;
    uint32_t image_flags;
    bool hidden_by_power_loss;  // key 20, no draw, and nothing else
  };
  const Row rows[ElementCount] = {
      {"static", landing_gear::Background, 0, 0, 0x1, false},
      {"icon", landing_gear::GreenLamps, token::LeftGear, 3, 0x7, true},
      {"icon", landing_gear::RedLamps, token::LeftGear, 3, 0x7, true},
      {"icon", landing_gear::Handle, token::GearHandle, 3, 0x3, false},
      {"icon", landing_gear::Warning, 0, 0, 0x7, true},
  };
  // This must stop the test on a mismatch, since the loop below looks up elements by number.
  ASSERT_EQ(r.at("elements").size(), size_t(ElementCount));
  const auto module = panel::test::open_shipped_module("landing_gear");
  for (int i = 1; i <= ElementCount; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    const Row& row = rows[i - 1];
    const json& e = element(r, i);
    // Element 1 reports parent 0, the root, and element 5 reports parent 4. Together the five
    // checks prove the single chain.
    EXPECT_EQ(e.at("parent"), i - 1);
    EXPECT_EQ(e.at("kind"), row.kind);
    // Read from the loaded module's own structures, not from the probe's JSON. The pointer leads
    // into the module, so the module must stay open for the whole loop.
    const frame::ElementHeader* h = module->elements()[size_t(i - 1)].element;
    EXPECT_EQ(h->resource_id, row.resource);
    EXPECT_EQ(h->position.x, 0);
    EXPECT_EQ(h->position.y, 0);
    EXPECT_EQ(h->image_flags, row.image_flags);
    // The list must hold exactly one entry: key 0 in the second place ends it. Elements that power
    // loss leaves alone must have no list at all, not an empty one.
    if (row.hidden_by_power_loss) {
      ASSERT_NE(h->failure_list, nullptr);
      EXPECT_EQ(h->failure_list[0].key, failure_key::PowerLost);
      EXPECT_EQ(h->failure_list[0].action, frame::FailureAction::NoDraw);
      EXPECT_EQ(h->failure_list[1].key, 0u);
    } else {
      EXPECT_EQ(h->failure_list, nullptr);
    }
    // The cast below is valid only for an element whose kind is Icon, so the static background has
    // to leave the loop here.
    if (h->kind != frame::ElementKind::Icon) continue;
    auto* icon = reinterpret_cast<const frame::IconElement*>(h);
    EXPECT_EQ(icon->variable.token, row.token);
    EXPECT_EQ(icon->switch_mode, row.switch_mode);
    // The two states are the bitmaps at the icon's resource id and the id after it, for example
    // 0x1100 and 0x1101 for the green lamps.
    EXPECT_EQ(icon->state_count, 2u);
    EXPECT_EQ(icon->scroll.x, 0);
    EXPECT_EQ(icon->scroll.y, 0);
    // Each of the four icons carries a callback, the handle included, although its state follows
    // its variable directly.
    EXPECT_NE(icon->callback.element, nullptr);
  }
}

// ---- The lamps ----

struct LampCase {
  const char* name;
  double position;  // token 333
  int green, red;   // 1 lit, 0 dark
};
// GoogleTest finds this by argument type and prints the position in failure messages in place of
// the raw bytes of the struct.
void PrintTo(const LampCase& c, std::ostream* os) { *os << c.position; }

class Lamps : public testing::TestWithParam<LampCase> {};

TEST_P(Lamps, FollowTheGearPositionAsAnUnsignedWholeNumber) {
  const LampCase& c = GetParam();
  const json r = probe({set(token::LeftGear, c.position), "update"});
  EXPECT_EQ(state_of(r, GreenLampsEl), c.green);
  EXPECT_EQ(state_of(r, RedLampsEl), c.red);
  // A dark lamp is still drawn, in its state 0 picture. Only a failure makes drawn false, so
  // darkness and hiding stay distinguishable.
  EXPECT_EQ(element(r, GreenLampsEl).at("drawn"), true);
  EXPECT_EQ(element(r, RedLampsEl).at("drawn"), true);
}

// The large cases can be checked by subtracting multiples of 2^32 (4294967296): 4294975296 leaves
// 8000, -4294966895 leaves 401, and 9007199254768996 is 2^53 + 28004, which leaves 28004. Above
// 2^53 a double steps by 2, hence TwoPow53AndTwo. Each case's name becomes part of the test name,
// so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    GearPosition, Lamps,
    testing::Values(LampCase{"Down", 16384, 1, 0}, LampCase{"JustAboveTheDownLimit", 14001, 1, 0},
                    LampCase{"AtTheDownLimit", 14000, 0, 0},
                    LampCase{"TruncatedToTheDownLimit", 14000.9, 0, 0},
                    LampCase{"JustBelowTheDownLimit", 13999, 0, 1}, LampCase{"MidTransit", 8000, 0, 1},
                    LampCase{"JustAboveTheUpLimit", 401, 0, 1}, LampCase{"AtTheUpLimit", 400, 0, 0},
                    LampCase{"TruncatedToTheUpLimit", 400.9, 0, 0}, LampCase{"Up", 0, 0, 0},
                    // Negative positions wrap to very large unsigned numbers.
                    LampCase{"MinusOne", -1, 1, 0}, LampCase{"MinusFourteenThousand", -14000, 1, 0},
                    LampCase{"MinusNineTenthsTruncatesToZero", -0.9, 0, 0},
                    // A whole number of 2^31 or more keeps its low 32 bits: each side of
                    // 2^31, 2^32 and 2^53.
                    LampCase{"TwoPow31LessOne", 2147483647.0, 1, 0}, LampCase{"TwoPow31", 2147483648.0, 1, 0},
                    LampCase{"TwoPow32LessOne", 4294967295.0, 1, 0}, LampCase{"TwoPow32ReadsZero", 4294967296.0, 0, 0},
                    LampCase{"TwoPow32AndOne", 4294967297.0, 0, 0},
                    LampCase{"TwoPow32AndANineTenth", 4294967296.9, 0, 0},
                    LampCase{"TwoPow32And8000InTransit", 4294975296.0, 0, 1},
                    LampCase{"TwoPow32And14001Down", 4294981297.0, 1, 0},
                    LampCase{"MinusTwoPow32ReadsZero", -4294967296.0, 0, 0},
                    LampCase{"MinusTwoPow32And401InTransit", -4294966895.0, 0, 1},
                    LampCase{"TwoPow53LessOne", 9007199254740991.0, 1, 0}, LampCase{"TwoPow53", 9007199254740992.0, 0, 0},
                    LampCase{"TwoPow53AndTwo", 9007199254740994.0, 0, 0},
                    LampCase{"TwoPow53And28004", 9007199254768996.0, 1, 0},
                    // 1e12 keeps 3567587328, -1e12 727379968; 1e300 is a multiple of 2^32.
                    LampCase{"Huge", 1e12, 1, 0}, LampCase{"HugeNegative", -1e12, 1, 0}, LampCase{"Enormous", 1e300, 0, 0},
                    // Not a finite number: no whole number, read as 0.
                    LampCase{"Infinite", std::numeric_limits<double>::infinity(), 0, 0},
                    LampCase{"MinusInfinite", -std::numeric_limits<double>::infinity(), 0, 0},
                    LampCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, 0}),
    [](const testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

// ---- The handle ----

TEST(LandingGear, HandleShowsTheHandlePositionAsFetched) {
  // Unlike the lamps, the handle's value is neither truncated nor wrapped. Cut to a whole number,
  // 1.9 would show state 1, and 4294967297, which is 2^32 + 1, would do so if wrapped to 32 bits.
  // Both must match no state and show no picture.
  struct Case {
    double handle;
    int state;  // -1: no picture
  } cases[] = {{0, 0}, {1, 1}, {0.5, -1}, {1.9, -1}, {2, -1}, {-1, -1}, {4294967297.0, -1}, {std::nan(""), -1}};
  for (const Case& c : cases) {
    const json r = probe({set(token::GearHandle, c.handle), "update"});
    EXPECT_EQ(state_of(r, HandleEl), c.state) << "handle " << c.handle;
  }
}

// ---- The gear warning ----

// Low, slow, both engines below 96 percent, in the air with the gear up.
std::vector<std::string> warning_conditions() {
  // The baseline satisfies each condition with room to spare: right gear 150 under 200, airspeed
  // 150 under 180, altitude 2000 under 9500, both engines 80 under 96, and on ground equal to 0.
  // No update is included, so callers can change a value first and must add the update themselves.
  return {set(token::RightGear, 150), set(token::Airspeed, 150), set(token::Altitude, 2000),
          set(token::RpmLeft, 80),    set(token::RpmRight, 80),  set(token::OnGround, 0)};
}

// One variable to change from the baseline, and whether the warning is then lit. As the other five
// conditions still hold, a dark warning can only come from this value.
struct WarningCase {
  const char* name;
  uint32_t token;
  double value;
  bool lit;
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.token << "=" << c.value; }

class Warning : public testing::TestWithParam<WarningCase> {};

TEST_P(Warning, LightsOnlyWhileAllSixConditionsHold) {
  const WarningCase& c = GetParam();
  std::vector<std::string> actions = warning_conditions();
  // Set after the baseline so that it replaces the baseline's value for the same token, and before
  // the update so that the warning sees it.
  actions.push_back(set(c.token, c.value));
  actions.push_back("update");
  const json r = probe(actions);
  EXPECT_EQ(state_of(r, WarningEl), c.lit ? 1 : 0);
  // Every update looks up all six, in this order, whatever the outcome.
  EXPECT_EQ(r.at("lookups"), json({token::Airspeed, token::RightGear, token::Altitude, token::RpmLeft,
                                   token::RpmRight, token::OnGround}));
}

// Short names for the table below, which also uses the negated infinity.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// AllSixHold sets on ground to the 0 it already has, which leaves the baseline unchanged. For a
// limit, 200 < 200 is false and puts the warning out, while 199.99 < 200 keeps it lit. On ground
// is tested for equality with 0, so 1e-9 puts the warning out but -0.0, which compares equal to 0,
// does not.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Warning,
    testing::Values(
        WarningCase{"AllSixHold", token::OnGround, 0, true},
        // Each limit is strict: at the limit the warning goes out, just below it stays lit.
        WarningCase{"RightGearAt200", token::RightGear, 200, false},
        WarningCase{"RightGearJustBelow200", token::RightGear, 199.99, true},
        WarningCase{"AirspeedAt180", token::Airspeed, 180, false},
        WarningCase{"AirspeedJustBelow180", token::Airspeed, 179.99, true},
        WarningCase{"AltitudeAt9500", token::Altitude, 9500, false},
        WarningCase{"AltitudeJustBelow9500", token::Altitude, 9499.99, true},
        WarningCase{"LeftRpmAt96", token::RpmLeft, 96, false},
        WarningCase{"LeftRpmJustBelow96", token::RpmLeft, 95.99, true},
        WarningCase{"RightRpmAt96", token::RpmRight, 96, false},
        WarningCase{"RightRpmJustBelow96", token::RpmRight, 95.99, true},
        WarningCase{"OnTheGround", token::OnGround, 1, false},
        WarningCase{"OnGroundAHairAboveZero", token::OnGround, 1e-9, false},
        WarningCase{"OnGroundNegativeZero", token::OnGround, -0.0, true},
        // The looked-up tokens under hostile values: a NaN fails its test,
        // minus infinity passes every less-than test but not the equality.
        WarningCase{"RightGearNan", token::RightGear, Nan, false},
        WarningCase{"AirspeedNan", token::Airspeed, Nan, false},
        WarningCase{"AltitudeNan", token::Altitude, Nan, false},
        WarningCase{"LeftRpmNan", token::RpmLeft, Nan, false},
        WarningCase{"RightRpmNan", token::RpmRight, Nan, false},
        WarningCase{"OnGroundNan", token::OnGround, Nan, false},
        WarningCase{"RightGearMinusInfinity", token::RightGear, -Inf, true},
        WarningCase{"AirspeedMinusInfinity", token::Airspeed, -Inf, true},
        WarningCase{"AltitudeMinusInfinity", token::Altitude, -Inf, true},
        WarningCase{"LeftRpmMinusInfinity", token::RpmLeft, -Inf, true},
        WarningCase{"RightRpmMinusInfinity", token::RpmRight, -Inf, true},
        WarningCase{"OnGroundMinusInfinity", token::OnGround, -Inf, false},
        WarningCase{"AirspeedInfinity", token::Airspeed, Inf, false},
        WarningCase{"AltitudeHuge", token::Altitude, 1e300, false}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// With everything at 0, the five upper limits hold (0 is under 200, 180, 9500 and 96) and so does
// the equality on the ground flag. A panel with no data therefore shows the warning, not a dark
// lamp.
TEST(LandingGear, WarningIsLitWithEveryVariableAtZero) {
  // Nothing set: the right gear reads 0 (up) and the aircraft 0 (in the air).
  EXPECT_EQ(state_of(probe({"update"}), WarningEl), 1);
}

// Runs all six pairings of handle and gear position over the baseline. The warning takes its gear
// state from the right gear alone, so it stays lit even when the left gear reads 16384 and the
// handle is down.
TEST(LandingGear, WarningReadsNeitherTheHandleNorTheGearPosition) {
  for (double handle : {0.0, 1.0})
    for (double gear : {0.0, 8000.0, 16384.0}) {
      SCOPED_TRACE("handle " + std::to_string(handle) + ", gear " + std::to_string(gear));
      std::vector<std::string> actions = warning_conditions();
      actions.insert(actions.end(), {set(token::GearHandle, handle), set(token::LeftGear, gear), "update"});
      const json r = probe(actions);
      EXPECT_EQ(state_of(r, WarningEl), 1);
      // The handle is checked too, to show that the value set here did reach the gauge while the
      // warning ignored it.
      EXPECT_EQ(state_of(r, HandleEl), int(handle));
    }
}

TEST(LandingGear, WarningFollowsItsConditionsFromUpdateToUpdate) {
  std::vector<std::string> actions = warning_conditions();
  actions.insert(actions.end(), {"update", set(token::Airspeed, 250), "update"});
  // The probe ends on airspeed 250, over the limit of 180, so the warning that the first update
  // lit has gone out again.
  EXPECT_EQ(state_of(probe(actions), WarningEl), 0);
  // Added to the same list, so the second probe repeats lit and dark before it ends on 170, and
  // shows that the warning can come back.
  actions.insert(actions.end(), {set(token::Airspeed, 170), "update"});
  EXPECT_EQ(state_of(probe(actions), WarningEl), 1);
}

// ---- Failures ----

TEST(LandingGear, PowerLossHidesTheLampsAndTheWarningButNeverTheHandle) {
  std::vector<std::string> actions = warning_conditions();
  // Gear down and all warning conditions met would light both the green lamps and the warning.
  // What the failure hides is therefore something that would otherwise show.
  actions.insert(actions.end(), {set(token::LeftGear, 16384), set(token::GearHandle, 1), fail(failure_key::PowerLost),
                                 "update"});
  const json failed = probe(actions);
  // In element order: background, green lamps, red lamps, handle, warning.
  const bool drawn[ElementCount] = {true, false, false, true, false};
  for (int i = 1; i <= ElementCount; ++i) EXPECT_EQ(element(failed, i).at("drawn"), drawn[i - 1]) << "element " << i;
  EXPECT_EQ(state_of(failed, HandleEl), 1);

  // The repair follows an update made under the failure, so the elements must come back after
  // having been hidden. Their states are then checked as well as their drawn flags.
  actions.insert(actions.end(), {"repair:" + std::to_string(failure_key::PowerLost), "update"});
  const json repaired = probe(actions);
  for (int i = 1; i <= ElementCount; ++i) EXPECT_EQ(element(repaired, i).at("drawn"), true) << "element " << i;
  EXPECT_EQ(state_of(repaired, GreenLampsEl), 1);
  EXPECT_EQ(state_of(repaired, WarningEl), 1);

  // Other failures must hide nothing. Each key has a probe of its own, so no failure is judged on
  // top of another.
  for (uint32_t key : {failure_key::AnnunciatorPower, failure_key::PitotIcing, failure_key::AirData,
                       failure_key::StaticBlocked}) {
    const json r = probe({set(token::LeftGear, 16384), fail(key), "update"});
    for (int i = 1; i <= ElementCount; ++i) EXPECT_EQ(element(r, i).at("drawn"), true) << "key " << key << " element " << i;
  }
}

// ---- Clicks ----

struct ClickCase {
  // A point in the gauge's own 98 x 124 pixels, and whether a click there must send the gear
  // event.
  const char* name;
  double x, y;
  bool sends;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class Click : public testing::TestWithParam<ClickCase> {};

TEST_P(Click, OnTheHandleSlotOrTheOverrideButtonSendsTheGearEventOnce) {
  const ClickCase& c = GetParam();
  const json r = probe({"update", click(c.x, c.y), "update"});
  // The full list of events is compared, so a click that sends the event twice, or sends another
  // one beside it, fails as surely as one that sends nothing.
  const std::vector<uint32_t> expected = c.sends ? std::vector<uint32_t>{frame::key_event::GearHandle}
                                                 : std::vector<uint32_t>{};
  EXPECT_EQ(panel::test::event_ids(r), expected);
}

// The areas include their left and top edges and exclude the right and bottom ones. The slot
// covers x from 32 up to 60 and y from 45 up to 119, so (59.5, 118.5) hits and y = 119 misses. The
// button starts at x = 61, which leaves a gap one pixel wide where 60.5 falls.
INSTANTIATE_TEST_SUITE_P(
    Points, Click,
    testing::Values(ClickCase{"SlotTopLeft", 32, 45, true}, ClickCase{"SlotBottomRight", 59.5, 118.5, true},
                    ClickCase{"HandleKnob", 44, 58, true}, ClickCase{"SlotBottom", 45, 110, true},
                    ClickCase{"OverrideTopLeft", 61, 87, true}, ClickCase{"OverrideButton", 77, 103, true},
                    ClickCase{"OverrideBottomRight", 92.5, 118.5, true},
                    ClickCase{"LeftOfTheSlot", 31.5, 80, false}, ClickCase{"AboveTheSlot", 45, 44.5, false},
                    ClickCase{"BelowTheSlot", 45, 119, false}, ClickCase{"BetweenSlotAndButton", 60.5, 100, false},
                    ClickCase{"AboveTheButton", 77, 86.5, false}, ClickCase{"Lamps", 43, 26, false},
                    ClickCase{"Connector", 16, 106, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A hold on either area must count as one press and not repeat the event. The last check is the
// counterpart: two separate clicks, one on each area, send two events.
TEST(LandingGear, HoldingTheHandleOrTheButtonSendsOneEvent) {
  for (const char* hold : {"hold:45,80,2", "hold:77,103,2"}) {
    const std::vector<uint32_t> once = {frame::key_event::GearHandle};
    EXPECT_EQ(panel::test::event_ids(probe({"update", hold})), once) << hold;
  }
  const std::vector<uint32_t> twice = {frame::key_event::GearHandle, frame::key_event::GearHandle};
  EXPECT_EQ(panel::test::event_ids(probe({"update", "click:45,80", "click:77,103"})), twice);
}

// Each of the two places is a pair of areas with the same box: a parent that carries the tooltip's
// help id, and a child that carries the hand cursor, the left click and the key event.
TEST(LandingGear, AreasShowTheHandCursorAndTheGearTooltip) {
  panel::ProbeSession session({.module = "landing_gear"});
  session.run("update");
  struct Area {
    bool child;
    double x, y, w, h;
    frame::Cursor cursor;
    uint32_t help_id, flags, key_event;
  };
  // Compared by position, so the order counts as well: the slot's parent and child, then the
  // button's.
  const Area expected[] = {
      {false, 32, 45, 28, 74, frame::Cursor::None, frame::help_id::LandingGear, 0, 0},
      {true, 32, 45, 28, 74, frame::Cursor::Hand, 0, frame::MouseFlags::LeftClick, frame::key_event::GearHandle},
      {false, 61, 87, 32, 32, frame::Cursor::None, frame::help_id::LandingGear, 0, 0},
      {true, 61, 87, 32, 32, frame::Cursor::Hand, 0, frame::MouseFlags::LeftClick, frame::key_event::GearHandle},
  };
  // These pointers lead into the session's own list of areas, so they are good only while the
  // session lives and the list is left as it is.
  std::vector<const panel::ResolvedArea*> areas;
  for (const panel::ResolvedArea& a : session.gauge().mouse().areas())
    if (a.entry != 1) areas.push_back(&a);  // all but the whole-gauge parent
  ASSERT_EQ(areas.size(), std::size(expected));
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(i);
    const panel::ResolvedArea& a = *areas[i];
    EXPECT_EQ(a.child, expected[i].child);
    EXPECT_DOUBLE_EQ(a.x, expected[i].x);
    EXPECT_DOUBLE_EQ(a.y, expected[i].y);
    EXPECT_DOUBLE_EQ(a.width, expected[i].w);
    EXPECT_DOUBLE_EQ(a.height, expected[i].h);
    EXPECT_EQ(a.cursor, expected[i].cursor);
    EXPECT_EQ(a.help_id, expected[i].help_id);
    EXPECT_EQ(a.mouse_flags, expected[i].flags);
    EXPECT_EQ(a.key_event, expected[i].key_event);
    // The areas act through their key event alone, and no mouse function is attached.
    EXPECT_EQ(a.function, nullptr);
  }
}

// ---- The gear on the simulated aircraft ----

// What the lamps show: "green", "red" or "none", with repeats run together.
std::vector<std::string> lamp_sequence(panel::ProbeSession& s, int updates) {
  // Grows only when the word changes: green, green, red, red, none gives green, red, none. A test
  // can thus check the order of the stages without depending on how many updates each one takes.
  std::vector<std::string> seen;
  for (int i = 0; i < updates; ++i) {
    s.run("update");
    const json r = s.json();
    const int green = state_of(r, GreenLampsEl), red = state_of(r, RedLampsEl);
    // "both" stands for every other combination, green and red lit together among them. No
    // expected sequence holds it, so it fails the test that meets it.
    const std::string now = green == 1 && red == 0 ? "green" : red == 1 && green == 0 ? "red"
                            : green == 0 && red == 0 ? "none" : "both";
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  return seen;
}

// In the air, a click on the handle raises it at once; the gear then travels
// (red lamps) until it is up (no lamps); a click on the override button
// brings it down through its transit to the green lamps.
TEST(LandingGear, AClickMovesTheGearThroughItsTransitAndTheLampsFollow) {
  // With systems on, the simulated aircraft answers the gear event and moves the gear. Without it,
  // as in the probes above, the tests set the positions by hand.
  panel::ProbeSession s({.module = "landing_gear", .systems = true});
  s.run(set(token::Altitude, 3000));
  s.run(set(token::Airspeed, 200));
  // Each update now advances a quarter of a second, so 48 updates make the 12 seconds allowed for
  // the travel.
  s.run("dt:0.25");
  EXPECT_EQ(lamp_sequence(s, 4), std::vector<std::string>{"green"}) << "parked with the gear down";
  EXPECT_EQ(state_of(s.json(), HandleEl), 1);

  s.run("click:45,90");
  // The list starts with green because the first update after the click still finds the gear above
  // 14000, although the handle is already on its way to state 0.
  EXPECT_EQ(lamp_sequence(s, 48), (std::vector<std::string>{"green", "red", "none"})) << "up within 12 s";
  EXPECT_EQ(state_of(s.json(), HandleEl), 0);

  // A quarter second's travel already takes the gear out of its up range.
  s.run("click:77,103");
  // There is no leading "none" here: by the first update the position has already passed 400, and
  // the lamps are red.
  EXPECT_EQ(lamp_sequence(s, 48), (std::vector<std::string>{"red", "green"})) << "down within 12 s";
  EXPECT_EQ(state_of(s.json(), HandleEl), 1);
}

// Altitude and airspeed are left unset here, unlike in the test above, so the aircraft stays on
// the ground. The handle answers the click but the gear must not follow it.
TEST(LandingGear, OnTheGroundTheHandleMovesButTheGearStaysDown) {
  panel::ProbeSession s({.module = "landing_gear", .systems = true});
  s.run("update");
  s.run("click:45,90");
  s.run("dt:0.5");
  // Twenty updates of half a second give the gear ten seconds in which to move. Had it left its
  // down position, the green lamps would have gone out.
  s.run("update:20");
  const json r = s.json();
  EXPECT_EQ(state_of(r, HandleEl), 0);
  EXPECT_EQ(state_of(r, GreenLampsEl), 1);
  EXPECT_EQ(state_of(r, RedLampsEl), 0);
  EXPECT_EQ(state_of(r, WarningEl), 0) << "weight on the wheels";
}

// ---- On the panel ----

using panel::test::placed_gauge;

// What the gauge on the panel shows: its lamps as one word, the handle and
// the warning (-1 for what is not drawn).
struct Shown {
  // The same words as lamp_sequence uses, so both kinds of test can expect the same lists.
  std::string lamps;
  int handle, warning;
};
Shown shown(const panel::PanelView::Placed& gear) {
  const auto& d = gear.gauge->display();
  // Gives the state of an element by its number. An element that is hidden, or drawn without a
  // state, gives -1, which is not 1, so lamps hidden by a power loss read as "none" just like dark
  // ones.
  auto state = [&](int index) { return d[size_t(index - 1)].drawn ? d[size_t(index - 1)].state.value_or(-1) : -1; };
  const bool green = state(GreenLampsEl) == 1, red = state(RedLampsEl) == 1;
  return {green && !red ? "green" : red && !green ? "red" : !green && !red ? "none" : "both",
          state(HandleEl), state(WarningEl)};
}

// The shipped panel, as the window runs it: a press on the handle where the
// layout puts the gauge raises the gear, and the lamps follow its travel.
TEST(LandingGear, OnThePanelAPressOnTheHandleRaisesTheGear) {
  panel::PanelSession session({.layout_path = panel::test::shipped_panel_file("default_layout.toml"), .scale = 1.5});
  // The variables are set straight in the host's store, with no action text in between, and must
  // be set before the first step so that it already finds the aircraft flying.
  panel::VariableStore& v = session.host().state().variables;
  v.set(token::Altitude, 3000);
  v.set(token::Airspeed, 200);
  session.step(0.25);
  // Kept as a reference, so each later call of shown reads what the gauge displays after the
  // latest step.
  const panel::PanelView::Placed& gear = placed_gauge(session, "landing_gear");
  ASSERT_EQ(shown(gear).lamps, "green");
  ASSERT_EQ(shown(gear).handle, 1);

  // The middle of the handle's slot, in the frame's device pixels.
  const double s = session.view().scale();
  // The slot's centre is (32 + 14, 45 + 37) = (46, 82) in gauge pixels. It is stretched to the
  // size the layout gives the gauge, moved to the gauge's place and then multiplied by the view's
  // scale. A gauge at x = 100 and 196 wide would give (100 + 92) * 1.5 = 288.
  const double x = (gear.x + (32 + 14) * gear.width / 98) * s, y = (gear.y + (45 + 37) * gear.height / 124) * s;
  session.view().press(x, y);
  // The release ends the press before time moves on, so the steps below do not run with the button
  // held.
  session.view().release();
  std::vector<std::string> lamps;
  for (int i = 0; i < 48; ++i) {
    session.step(0.25);
    if (lamps.empty() || lamps.back() != shown(gear).lamps) lamps.push_back(shown(gear).lamps);
  }
  EXPECT_EQ(lamps, (std::vector<std::string>{"green", "red", "none"}));
  EXPECT_EQ(shown(gear).handle, 0);
}

// The demonstration flight works the gear: the gear comes up after take-off,
// the warning lights on the approach with the gear still up, and the gear
// comes down through its transit to the green lamps with the warning out.
TEST(LandingGear, TheDemoFlightRaisesAndLowersTheGear) {
  panel::PanelSession session(panel::test::shipped_demo_flight_panel());
  const panel::PanelView::Placed& gear = placed_gauge(session, "landing_gear");
  std::vector<std::string> lamps;
  // Each total grows by dt for every step in which its condition holds, so these are seconds of
  // flight time, accurate to about one step.
  double warning_s = 0, warning_with_green_s = 0, handle_up_s = 0;
  const double dt = panel::DefaultUpdateInterval_s;
  // Stopping one second early keeps the loop inside the scenario.
  const double end_s = session.scenario()->duration_s - 1;
  while (session.scenario_time_s() < end_s) {
    session.step(dt);
    const Shown now = shown(gear);
    // From the first second on, once the cold and dark aircraft has lost its power.
    if (session.scenario_time_s() >= 1 && (lamps.empty() || lamps.back() != now.lamps)) lamps.push_back(now.lamps);
    if (now.warning == 1) warning_s += dt;
    if (now.warning == 1 && now.lamps == "green") warning_with_green_s += dt;
    if (now.handle == 0) handle_up_s += dt;
  }
  // The three "none" entries differ in cause: the first and last are lamps without power, the
  // middle one is a gear that is fully up.
  EXPECT_EQ(lamps, (std::vector<std::string>{"none", "green", "red", "none", "red", "green", "none"}))
      << "dark while cold, down on the ground, up in flight, down for the landing, dark again at shutdown";
  EXPECT_GT(warning_s, 2.5);
  // An exact zero is sound here, because the total starts at 0 and changes only when a step shows
  // the warning and the green lamps together.
  EXPECT_EQ(warning_with_green_s, 0);
  EXPECT_GT(handle_up_s, 200);
}

// ---- Hostile values ----

TEST(LandingGear, HostileValuesOnEveryTokenItReadsLeaveADefinedDisplay) {
  // Returns the tokens the gauge reads, in order. The left gear is listed once although both lamp
  // icons are bound to it. A gauge that starts to read another variable fails here until the list
  // is extended.
  const std::vector<uint32_t> tokens =
      panel::test::expect_defined_under_hostile_values("landing_gear", {failure_key::PowerLost});
  // The bound tokens, then the six the warning looks up itself.
  const std::vector<uint32_t> expected = {token::LeftGear, token::GearHandle, token::Airspeed, token::RightGear,
                                          token::Altitude, token::RpmLeft,   token::RpmRight, token::OnGround};
  EXPECT_EQ(tokens, expected);
}

// ---- Bitmaps ----

const panel::Bitmap& bitmap(const panel::ModuleFile& m, int32_t id) {
  const panel::Bitmap* b = m.bitmap(id);
  // Throwing ends the test with the id in the message, where going on would dereference a null
  // pointer.
  if (b == nullptr) throw std::runtime_error("no bitmap " + std::to_string(id));
  return *b;
}

// The bounds are inclusive. The starting values lie outside any bitmap on the wrong side, so the
// first pixel found replaces all four. With no pixel found, count stays 0 and the bounds mean
// nothing, so look at count first.
struct Extent {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  long count = 0;
};
// Counts a pixel as shown when it is not 0, the key colour. Shown pixels at (32, 46) and (56, 101)
// alone would give exactly those corners and a count of 2.
Extent shown_extent(const panel::Bitmap& b) {
  Extent e;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y) != 0) {
        e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y), e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
        ++e.count;
      }
  return e;
}
using panel::test::red, panel::test::green, panel::test::blue;

TEST(LandingGear, EveryBitmapCoversTheWholeGaugeIn24Bits) {
  const auto m = panel::test::open_shipped_module("landing_gear");
  // One background and two states for each of the four icons: 1 + 4 * 2 = 9.
  EXPECT_EQ(m->bitmaps().size(), 9u);
  for (int32_t id : {landing_gear::Background, landing_gear::GreenLamps, landing_gear::GreenLamps + 1,
                     landing_gear::RedLamps, landing_gear::RedLamps + 1, landing_gear::Handle,
                     landing_gear::Handle + 1, landing_gear::Warning, landing_gear::Warning + 1}) {
    SCOPED_TRACE(id);
    const panel::Bitmap& b = bitmap(*m, id);
    EXPECT_EQ(b.width, 98);
    EXPECT_EQ(b.height, 124);
    EXPECT_EQ(b.depth, 24);
  }
  // The states that show nothing are key colour throughout; the plate never is.
  for (int32_t id : {landing_gear::GreenLamps, landing_gear::RedLamps, landing_gear::Warning})
    EXPECT_EQ(shown_extent(bitmap(*m, id)).count, 0) << id;
  const panel::Bitmap& plate = bitmap(*m, landing_gear::Background);
  // Covers x 3 to 94 and y 3 to 120. A rim three pixels wide is left out, so key colour at the
  // plate's edges and corners does not fail the test.
  for (int y = 3; y < 121; ++y)
    for (int x = 3; x < 95; ++x) ASSERT_NE(plate.at(x, y), 0u) << "the plate at (" << x << ", " << y << ")";
}

TEST(LandingGear, LitLampsStandOverTheSocketsInTheirColours) {
  const auto m = panel::test::open_shipped_module("landing_gear");
  const frame::Point centres[] = {{15, 42}, {43, 26}, {72, 42}};
  for (int32_t id : {landing_gear::GreenLamps + 1, landing_gear::RedLamps + 1}) {
    SCOPED_TRACE(id);
    const panel::Bitmap& b = bitmap(*m, id);
    long lit = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        if (b.at(x, y) == 0) continue;
        ++lit;
        double nearest = 1e9;
        // The halves cancel out, so this is the distance between whole pixel positions. For the
        // lamp at (15, 42), a lit pixel at (22, 42) is 7 away and passes, while one at (23, 42) is
        // 8 away and fails.
        for (frame::Point c : centres) nearest = std::min(nearest, std::hypot(x + 0.5 - c.x - 0.5, y + 0.5 - c.y - 0.5));
        EXPECT_LE(nearest, 7.5) << "lit pixel (" << x << ", " << y << ") away from every lamp";
      }
    // The distance check alone would pass an empty picture. This asks for more than 100 lit pixels
    // per lamp on average; a full disc of radius 7.5 has about 177.
    EXPECT_GT(lit, 3 * 100);
    for (frame::Point c : centres) {
      // Samples two pixels right of and below each centre, so every lamp must be lit there. The
      // margin of 60 rules out greys and mixed colours in which neither channel clearly leads.
      const uint32_t p = b.at(c.x + 2, c.y + 2);
      if (id == landing_gear::GreenLamps + 1) {
        EXPECT_GT(green(p), red(p) + 60) << "green at " << c.x << "," << c.y;
      } else {
        EXPECT_GT(red(p), green(p) + 60) << "red at " << c.x << "," << c.y;
      }
    }
  }
}

TEST(LandingGear, HandleDownIsTheUpPictureMovedAndTheWarningIsItsShapeInRed) {
  const auto m = panel::test::open_shipped_module("landing_gear");
  const panel::Bitmap& up = bitmap(*m, landing_gear::Handle);
  const panel::Bitmap& down = bitmap(*m, landing_gear::Handle + 1);
  const panel::Bitmap& warning = bitmap(*m, landing_gear::Warning + 1);

  const Extent e = shown_extent(up);
  // The limits follow from the HandleUp box: 32 + 25 - 1 = 56 and 46 + 56 - 1 = 101. One pixel of
  // tolerance is allowed on each side.
  EXPECT_NEAR(e.x0, 32, 1);
  EXPECT_NEAR(e.x1, 56, 1);
  EXPECT_NEAR(e.y0, 46, 1);
  EXPECT_NEAR(e.y1, 101, 1);

  for (int y = 0; y < up.height; ++y)
    for (int x = 0; x < up.width; ++x) {
      // Down: 22 pixels lower and 1 pixel left, pixel for pixel.
      const int ux = x + 1, uy = y - 22;
      // Works backwards from the target: the pixel at (31, 68) in the down picture must equal the
      // one at (32, 46) in the up picture. Where the source falls outside the bitmap, in the last
      // column or the top 22 rows, key colour is expected. The lowest row of the handle, 101,
      // lands on 123, the last row there is.
      const uint32_t moved = ux < up.width && uy >= 0 ? up.at(ux, uy) : 0;
      ASSERT_EQ(down.at(x, y), moved) << "down at (" << x << ", " << y << ")";
      // The warning shows exactly where the up handle shows, in red.
      ASSERT_EQ(warning.at(x, y) != 0, up.at(x, y) != 0) << "warning at (" << x << ", " << y << ")";
      if (warning.at(x, y) != 0) {
        const uint32_t p = warning.at(x, y);
        // Red must be more than twice the stronger of the other two channels, so shading may vary
        // across the handle as long as each pixel stays clearly red.
        ASSERT_GT(red(p), 2 * std::max(green(p), blue(p))) << "red at (" << x << ", " << y << ")";
      }
    }
}

}  // namespace
