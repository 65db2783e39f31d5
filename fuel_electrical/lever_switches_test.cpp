// The four lever switches (the two fuel shutoff switches and the two
// generator switches) through their built module files, loaded and driven by
// the host, from one table: the areas and the events each sends at every
// boundary row, the lever as the host delivers it, how the aircraft answers,
// the failures they ignore, and their pictures (one set, the shutoff
// switches' the generator switches' mirrored).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/help_ids.h"
#include "frame/key_events.h"
#include "frame/tokens.h"
#include "fuel_electrical/lever_switch.h"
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
namespace resource = lever_switch::resource;

constexpr int BackgroundEl = 1, LeverEl = 2;
// The first child's entry in the mouse area list.
constexpr int FirstChildArea = 3;
constexpr int Width = lever_switch::Background.width, Height = lever_switch::Background.height;

// One clickable child area: the rows it covers, the event it sends and what
// its function returns.
struct Half {
  int first_row, end_row;
  uint32_t event;
  int returned;
};

// A click on the switch and where the aircraft has put the lever on the
// update after it.
struct Answer {
  double y;
  int lever_after;
  const char* why;
};

struct Switch {
  const char* module;
  const char* gauge;
  uint32_t token;
  uint32_t gauge_help_id;   // the outer parent's tooltip
  uint32_t switch_help_id;  // the inner parent's
  bool has_callback;
  std::vector<Half> halves;  // the children, in the order declared
  std::vector<Answer> answers;
  bool mirrored;  // its pictures are the generator switches' mirrored
};
void PrintTo(const Switch& s, std::ostream* os) { *os << s.module; }

const Switch Switches[] = {
    {"fuel_shutoff_left", "FuelShutoffLeft", token::FuelShutoffLeft, help_id::FuelShutoff, help_id::FuelShutoff, false,
     {{0, 20, key_event::FuelShutoffLeftOpen, 0}, {20, 40, key_event::FuelShutoffLeftClose, 0}},
     {{5, 1, "valve open, lever up"}, {5, 1, "open stays open"}, {35, 0, "closed, lever down"}},
     true},
    {"fuel_shutoff_right", "FuelShutoffRight", token::FuelShutoffRight, help_id::FuelShutoff, help_id::FuelShutoff,
     false,
     {{0, 20, key_event::FuelShutoffRightOpen, 0}, {20, 40, key_event::FuelShutoffRightClose, 0}},
     {{5, 1, "valve open, lever up"}, {5, 1, "open stays open"}, {35, 0, "closed, lever down"}},
     true},
    // The generator switches flip on every event, whichever way the lever
    // stands; their function alone in the panel returns 1.
    {"generator_left", "GeneratorLeft", token::GeneratorLeftSwitch, help_id::None, help_id::GeneratorLeft, true,
     {{0, 40, key_event::GeneratorLeft, 1}},
     {{20, 1, "flipped up"}, {20, 0, "flipped down"}, {20, 1, "flipped up again"}},
     false},
    {"generator_right", "GeneratorRight", token::GeneratorRightSwitch, help_id::GeneratorRight, help_id::GeneratorRight,
     true,
     {{0, 40, key_event::GeneratorRight, 1}},
     {{20, 1, "flipped up"}, {20, 0, "flipped down"}, {20, 1, "flipped up again"}},
     false},
};

class LeverSwitch : public testing::TestWithParam<Switch> {
 protected:
  panel::ProbeOptions options(const std::vector<std::string>& actions = {}, bool systems = false) const {
    return {.module = GetParam().module, .systems = systems, .actions = actions};
  }
  json probe(const std::vector<std::string>& actions, bool systems = false) const {
    return panel::run_probe(options(actions, systems));
  }
  std::string set_lever(double v) const { return panel::test::set_action(int(GetParam().token), v); }
  // The child under row y and its entry in the mouse area list.
  const Half& half_at(double y, int* area) const {
    const auto& halves = GetParam().halves;
    for (size_t i = 0; i < halves.size(); ++i)
      if (y >= halves[i].first_row && y < halves[i].end_row) {
        *area = FirstChildArea + int(i);
        return halves[i];
      }
    ADD_FAILURE() << "no half at row " << y;
    *area = 0;
    return halves.front();
  }
};

std::string click(double x, double y) { return panel::test::click_action(x, y); }

TEST_P(LeverSwitch, DeclaresTheGauge) {
  const Switch& sw = GetParam();
  const json r = probe({"update"});
  EXPECT_EQ(r.at("gauge"), sw.gauge);
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), Width);
  EXPECT_EQ(r.at("size"), json({Width, Height}));
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("resource"), resource::Background);
  EXPECT_EQ(element(r, LeverEl).at("parent"), BackgroundEl);
  EXPECT_EQ(element(r, LeverEl).at("kind"), "icon");

  const auto module = panel::test::open_shipped_module(sw.module);
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  auto* lever = reinterpret_cast<const frame::IconElement*>(module->elements()[LeverEl - 1].element);
  EXPECT_EQ(lever->header.resource_id, resource::LeverDown);
  EXPECT_EQ(lever->header.image_flags, frame::ImageFlags::Erase | frame::ImageFlags::Transparent);
  EXPECT_EQ(lever->state_count, lever_switch::IconStates);
  EXPECT_EQ(lever->switch_mode, 3u);
  EXPECT_EQ(lever->variable.token, sw.token);
  EXPECT_EQ(lever->callback.element != nullptr, sw.has_callback);
  for (const panel::ElementInfo& e : module->elements()) EXPECT_EQ(e.element->failure_list, nullptr);
  EXPECT_EQ(module->elements()[BackgroundEl - 1].element->image_flags, frame::ImageFlags::Transparent);

  panel::ProbeSession s(options());
  using frame::Cursor;
  std::vector<panel::test::AreaCase> areas = {
      {0, 0, Width, Height, Cursor::None, sw.gauge_help_id, 0, 0, false},
      {0, 0, Width, Height, Cursor::None, sw.switch_help_id, 0, 0, false},
  };
  for (const Half& h : sw.halves)
    areas.push_back({0, double(h.first_row), Width, double(h.end_row - h.first_row), Cursor::Hand, 0,
                     frame::MouseFlags::LeftClick, 0, true});
  panel::test::expect_areas(s.gauge(), areas);
  EXPECT_EQ(s.gauge().help_id_at(9, 20), sw.switch_help_id);
}

// Every row of the switch at both edges and the middle, with the lever down
// and up: the half under the click sends its event once with the value 0,
// and its function returns what it returns. The click alone moves nothing;
// beside and below the switch nothing is sent.
TEST_P(LeverSwitch, EachHalfSendsItsEventOncePerClickWhereverTheLeverStands) {
  for (double lever : {0.0, 1.0}) {
    SCOPED_TRACE(lever);
    panel::ProbeSession s(options());
    s.run(set_lever(lever));
    s.run("update");
    std::vector<uint32_t> events;
    std::vector<std::pair<int, int>> calls;
    auto expect_click = [&](double x, double y) {
      s.run(click(x, y));
      int area = 0;
      const Half& h = half_at(y, &area);
      events.push_back(h.event);
      calls.emplace_back(area, h.returned);
    };
    for (double x : {0.0, 9.0, 18.0, 18.99})
      for (int row = 0; row < Height; ++row) expect_click(x, row);
    for (double y : {19.99, 20.0, 39.99}) expect_click(5, y);
    for (const char* outside : {"click:19,10", "click:5,40", "click:-0.01,30"}) s.run(outside);
    const json r = s.json();
    EXPECT_EQ(event_ids(r), events);
    EXPECT_EQ(mouse_function_calls(r), calls);
    EXPECT_EQ(state_of(r, LeverEl), int(lever));
  }
}

TEST_P(LeverSwitch, AHeldClickSendsItsEventOnce) {
  for (const Half& h : GetParam().halves) {
    const std::string hold = "hold:9," + std::to_string((h.first_row + h.end_row) / 2) + ",3";
    EXPECT_EQ(event_ids(probe({hold})), std::vector<uint32_t>{h.event}) << hold;
  }
}

struct LeverCase {
  const char* name;
  double value;
  int state;  // -1: only the background's lever-down picture
};

TEST_P(LeverSwitch, ShowsTheLeverAsTheHostDeliversIt) {
  const LeverCase cases[] = {
      {"down", 0, 0},       {"up", 1, 1},          {"minus one", -1, -1}, {"two", 2, -1},
      {"half", 0.5, -1},     {"nearly two", 1.99, -1}, {"huge", 1e300, -1},
      {"one and a half", 1.5, -1}, {"two to the 32 and one", 4294967297.0, -1},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), -1},
  };
  for (const LeverCase& c : cases) EXPECT_EQ(state_of(probe({set_lever(c.value), "update"}), LeverEl), c.state) << c.name;
}

// The lever moves once the aircraft has answered, not on the click itself.
TEST_P(LeverSwitch, TheAircraftMovesTheLeverOnTheNextUpdate) {
  panel::ProbeSession s(options({}, true));
  s.run("update");
  int lever = 0;
  EXPECT_EQ(state_of(s.json(), LeverEl), lever);
  for (const Answer& a : GetParam().answers) {
    s.run(click(9, a.y));
    EXPECT_EQ(state_of(s.json(), LeverEl), lever) << a.why << ": before the update";
    s.run("update");
    lever = a.lever_after;
    EXPECT_EQ(state_of(s.json(), LeverEl), lever) << a.why;
  }
}

// No failure key touches the switch, and its areas work under all of them.
TEST_P(LeverSwitch, ListsNoFailures) {
  const uint32_t first_event = GetParam().halves.front().event;
  for (uint32_t key : panel::test::failure_keys_to_try()) {
    const json r = probe({set_lever(1), "fail:" + std::to_string(key), "update", "click:9,5"});
    EXPECT_TRUE(element(r, BackgroundEl).at("drawn").get<bool>()) << key;
    EXPECT_TRUE(element(r, LeverEl).at("drawn").get<bool>()) << key;
    EXPECT_EQ(state_of(r, LeverEl), 1) << key;
    EXPECT_EQ(event_ids(r), std::vector<uint32_t>{first_event}) << key;
  }
}

// ---- Pictures ----

panel::Bitmap mirrored(const panel::Bitmap& b) {
  panel::Bitmap out = b;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) out.pixels[size_t(y * b.width + x)] = b.at(b.width - 1 - x, y);
  return out;
}

bool bright(uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0; }
bool dark_red(uint32_t c) { return ((c >> 16) & 0xFF) > 2 * ((c >> 8) & 0xFF); }

// The three pictures of every switch are the generator switches', pixel for
// pixel, or those mirrored left to right; the background is the lever down.
TEST_P(LeverSwitch, PicturesAreTheOneSetOrItsMirror) {
  const auto generator = panel::test::open_shipped_module("generator_left");
  const auto module = panel::test::open_shipped_module(GetParam().module);
  ASSERT_EQ(module->bitmaps().size(), 3u);
  for (int32_t id : {resource::Background, resource::LeverDown, resource::LeverUp}) {
    SCOPED_TRACE(id);
    const panel::Bitmap* b = module->bitmap(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, Width);
    EXPECT_EQ(b->height, Height);
    EXPECT_EQ(b->depth, 8);
    const panel::Bitmap* g = generator->bitmap(id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(b->pixels, GetParam().mirrored ? mirrored(*g).pixels : g->pixels);
  }
  EXPECT_EQ(module->bitmap(resource::Background)->pixels, module->bitmap(resource::LeverDown)->pixels)
      << "the background is the lever down";
}

// Lever down: rows 0 to 14 empty, the knob at rows 36 to 38; lever up: rows
// 0 to 7 empty, the knob at rows 9 to 11, leaning to the switch's outer
// side. The housing covers the rest in both, so the raised lever hides the
// lowered one drawn beneath it.
TEST_P(LeverSwitch, PicturesShowTheLeverDownAndUp) {
  const bool m = GetParam().mirrored;
  auto at_x = [m](int x) { return m ? Width - 1 - x : x; };  // a column of the generator switches' pictures
  const auto module = panel::test::open_shipped_module(GetParam().module);
  const panel::Bitmap& down = *module->bitmap(resource::LeverDown);
  const panel::Bitmap& up = *module->bitmap(resource::LeverUp);
  auto lit = [](const panel::Bitmap& b, int from, int to, int x0, int x1) {
    int n = 0;
    for (int y = from; y <= to; ++y)
      for (int x = x0; x <= x1; ++x) n += bright(b.at(x, y));
    return n;
  };
  for (int y = 0; y < lever_switch::SwingRows; ++y)
    for (int x = 0; x < Width; ++x) ASSERT_EQ(down.at(x, y), 0u) << x << "," << y;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < Width; ++x) ASSERT_EQ(up.at(x, y), 0u) << x << "," << y;
  for (const panel::Bitmap* b : {&down, &up})
    for (int y = lever_switch::SwingRows; y < Height; ++y)
      for (int x = 0; x < Width; ++x) ASSERT_NE(b->at(x, y), 0u) << "housing at " << x << "," << y;
  EXPECT_GT(lit(down, 36, 38, 0, 18), 2);
  EXPECT_GT(lit(up, 9, 11, 0, 18), 2);
  EXPECT_EQ(lit(up, 30, 39, 0, 18), 0) << "no lowered knob under the raised lever";
  const int right = lit(up, 9, 11, 10, 18), left = lit(up, 9, 11, 0, 8);
  EXPECT_GT(m ? left : right, m ? right : left) << "the raised knob leans outwards";
  // Beside the raised lever rows 8 to 14 stay empty.
  for (int y = 8; y < lever_switch::SwingRows; ++y) {
    EXPECT_EQ(up.at(0, y), 0u);
    EXPECT_EQ(up.at(Width - 1, y), 0u);
  }
  // The collar is light, the block across the middle dark red, the plate's
  // edge lighter on the outer side and the inner lower corner dark red.
  EXPECT_TRUE(bright(down.at(at_x(7), 16)) || bright(down.at(at_x(8), 16)));
  EXPECT_TRUE(dark_red(down.at(at_x(3), 25)));
  EXPECT_TRUE(dark_red(down.at(at_x(1), 38)));
  EXPECT_GT((down.at(at_x(17), 33) >> 8) & 0xFF, 0x70u);
}

INSTANTIATE_TEST_SUITE_P(EverySwitch, LeverSwitch, testing::ValuesIn(Switches),
                         [](const testing::TestParamInfo<Switch>& info) { return std::string(info.param.module); });

}  // namespace
