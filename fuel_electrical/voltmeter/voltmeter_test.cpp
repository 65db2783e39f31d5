// The voltmeter through its built module file, loaded and driven by the
// host: the three-character reading for voltages in and beyond its range,
// the value its callback returns, the one failure it lists, its tooltip and
// its dithered window read back from the file.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "frame/failure_keys.h"
#include "frame/help_ids.h"
#include "frame/tokens.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace {

using nlohmann::json;
using panel::test::element;
using panel::test::text_of;
namespace token = frame::token;
namespace failure_key = frame::failure_key;

constexpr int BackgroundEl = 1, ReadingEl = 2;

panel::ProbeOptions options(const std::vector<std::string>& actions = {}) {
  return {.module = "voltmeter", .actions = actions};
}
std::string set_volts(double v) { return panel::test::set_action(int(token::Voltage), v); }

TEST(Voltmeter, DeclaresTheGauge) {
  const json r = panel::run_probe(options({"update"}));
  EXPECT_EQ(r.at("gauge"), "Voltmeter");
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), 27);
  EXPECT_EQ(r.at("size"), json({27, 15}));
  ASSERT_EQ(r.at("elements").size(), 2u);
  EXPECT_EQ(element(r, BackgroundEl).at("resource"), 0x1000);
  EXPECT_EQ(element(r, ReadingEl).at("parent"), BackgroundEl);
  EXPECT_EQ(element(r, ReadingEl).at("kind"), "string");

  const auto module = panel::test::open_shipped_module("voltmeter");
  EXPECT_EQ(panel::ModuleFile::problems(module->path()), std::vector<std::string>{});
  const frame::ElementHeader* background = module->elements()[BackgroundEl - 1].element;
  EXPECT_EQ(background->image_flags, 0x1u);
  EXPECT_EQ(background->failure_list, nullptr);
  auto* s = reinterpret_cast<const frame::StringElement*>(module->elements()[ReadingEl - 1].element);
  EXPECT_EQ(s->header.resource_id, -1);
  EXPECT_EQ(s->header.position.x, 2);
  EXPECT_EQ(s->header.position.y, 2);
  EXPECT_EQ(s->header.image_flags, 0x6u);
  EXPECT_EQ(s->variables[0].token, token::Voltage);
  EXPECT_EQ(s->variables[1].token, 0u);
  EXPECT_EQ(s->variables[2].token, 0u);
  EXPECT_EQ(s->box.width, 23);
  EXPECT_EQ(s->box.height, 9);
  EXPECT_EQ(s->foreground_rgb, 0xE90000u);
  EXPECT_EQ(s->background_rgb, 0x6B2121u);
  EXPECT_EQ(s->highlight_rgb, 0xE90000u);
  EXPECT_STREQ(s->font_face, "Courier New");
  EXPECT_EQ(s->font_weight, 400u);
  EXPECT_EQ(s->font_charset, 1u);
  EXPECT_EQ(s->draw_text_flags, 0x25u);
  EXPECT_EQ(s->max_chars, 3u);
  EXPECT_EQ(s->highlights, nullptr);
  const frame::FailureRecord* f = s->header.failure_list;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[0].key, failure_key::PowerLost);
  EXPECT_EQ(f[0].action, frame::FailureAction::Zero);
  EXPECT_EQ(f[1].key, 0u);
}

// ---- The reading ----

struct ReadingCase {
  const char* name;
  double volts;
  const char* text;
  double returned;  // what the callback returns: the number shown
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class Reading : public testing::TestWithParam<ReadingCase> {};

// Whole volts, truncated toward zero, right-aligned in exactly three
// characters; beyond -99 and 999 the reading stands at the end it passed.
TEST_P(Reading, ShowsWholeVoltsInThreeCharacters) {
  const ReadingCase& c = GetParam();
  panel::ProbeSession s(options());
  s.run(set_volts(c.volts));
  s.run("update");
  EXPECT_EQ(text_of(s.json(), ReadingEl), c.text);
  EXPECT_EQ(std::string(c.text).size(), 3u);
  EXPECT_EQ(s.gauge().display()[ReadingEl - 1].value, c.returned);
  panel::test::expect_texts_within_length(s);
}

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, Reading,
    testing::Values(
        ReadingCase{"Generators", 28.9, " 28", 28}, ReadingCase{"Battery", 24.2, " 24", 24},
        ReadingCase{"Five", 5, "  5", 5}, ReadingCase{"Zero", 0, "  0", 0}, ReadingCase{"PointFour", 0.4, "  0", 0},
        ReadingCase{"JustBelowOne", 0.999, "  0", 0}, ReadingCase{"MinusPointSeven", -0.7, "  0", 0},
        ReadingCase{"JustAboveMinusOne", -0.999, "  0", 0}, ReadingCase{"HundredTwenty", 120, "120", 120},
        ReadingCase{"TopOfTheField", 999.9, "999", 999},
        // Past the top: 999 stays.
        ReadingCase{"Thousand", 1000, "999", 999}, ReadingCase{"Large", 123456, "999", 999},
        ReadingCase{"PastTheIntegers", 4294967296.0, "999", 999}, ReadingCase{"Huge", 1e300, "999", 999},
        ReadingCase{"Infinite", Inf, "999", 999},
        // Below zero: the minus sign fits down to -99, which then stays.
        ReadingCase{"MinusFive", -5, " -5", -5}, ReadingCase{"MinusNinetyNine", -99.9, "-99", -99},
        ReadingCase{"MinusHundred", -100, "-99", -99}, ReadingCase{"MinusHuge", -1e300, "-99", -99},
        ReadingCase{"MinusInfinite", -Inf, "-99", -99},
        // Not a number reads 0.
        ReadingCase{"NotANumber", NaN, "  0", 0}, ReadingCase{"NegativeNotANumber", -NaN, "  0", 0}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// ---- Failures ----

// Key 20 brings the reading to zero; no other key touches it. The window is
// drawn under every key.
TEST(Voltmeter, ZeroesOnlyUnderPowerLost) {
  for (uint32_t key : panel::test::failure_keys_to_try()) {
    SCOPED_TRACE(key);
    panel::ProbeSession s(options());
    for (const std::string& a : {set_volts(28.5), std::string("fail:") + std::to_string(key), std::string("update")}) s.run(a);
    const bool zeroed = key == failure_key::PowerLost;
    EXPECT_EQ(text_of(s.json(), ReadingEl), zeroed ? "  0" : " 28");
    EXPECT_EQ(s.gauge().display()[ReadingEl - 1].value, zeroed ? 0 : 28);
    EXPECT_TRUE(element(s.json(), BackgroundEl).at("drawn").get<bool>());
    EXPECT_TRUE(element(s.json(), ReadingEl).at("drawn").get<bool>());
  }
  // Repaired, the reading comes back.
  panel::ProbeSession s(options());
  for (const char* a : {"set:752=28.5", "fail:20", "update", "repair:20", "update"}) s.run(a);
  EXPECT_EQ(text_of(s.json(), ReadingEl), " 28");
}

TEST(Voltmeter, GivesItsTooltipAndTakesNoClicks) {
  panel::ProbeSession s(options());
  s.run("update");
  static constexpr panel::test::AreaCase Areas[] = {
      {0, 0, 27, 15, frame::Cursor::None, frame::help_id::None, 0, 0, false},
      {0, 0, 27, 15, frame::Cursor::None, frame::help_id::Voltmeter, 0, 0, false},
  };
  panel::test::expect_areas(s.gauge(), Areas);
  for (const char* a : {"click:0,0", "click:13,7", "click:26,14"}) s.run(a);
  EXPECT_TRUE(s.json().at("key_events").empty());
  EXPECT_TRUE(s.json().at("mouse_functions").empty());
}

// ---- The window ----

// A fine dither of the window's main red with three darker ones, in exactly
// the stated numbers, with no pure black; the reading's box lies on the
// main red, the colour the box is filled with.
TEST(Voltmeter, TheWindowIsADitherOfFourDarkReds) {
  const auto module = panel::test::open_shipped_module("voltmeter");
  ASSERT_EQ(module->bitmaps().size(), 1u);
  const panel::Bitmap& b = *module->bitmap(0x1000);
  EXPECT_EQ(b.width, 27);
  EXPECT_EQ(b.height, 15);
  EXPECT_EQ(b.depth, 24);
  std::map<uint32_t, int> counts;
  for (uint32_t p : b.pixels) ++counts[p];
  EXPECT_EQ(counts, (std::map<uint32_t, int>{{0x6B2121, 233}, {0x312121, 143}, {0x291821, 21}, {0x422129, 8}}));
  for (int y = 2; y <= 10; ++y)
    for (int x = 2; x <= 24; ++x) EXPECT_EQ(b.at(x, y), 0x6B2121u) << x << "," << y;
  // Dithered: the rows next to the box mix the main red into the dark one,
  // and the bottom edge the dark red with the darkest.
  for (int y : {1, 11, 14}) {
    std::map<uint32_t, int> row;
    for (int x = 0; x < 27; ++x) ++row[b.at(x, y)];
    EXPECT_GT(row.size(), 1u) << "row " << y;
  }
}

}  // namespace
