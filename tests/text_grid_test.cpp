// Texts on their grid of character cells, in every string of every built
// module (found in the module folder, so every gauge added is covered): a
// text of the declared length spans its box, each character stands centred
// in its own cell, and glyphs are as large as their cell and the box allow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/draw/text_grid.h"
#include "tests/picture.h"

namespace panel {
namespace {

using test::Ink;
using test::Rect;

// ---- The layout itself ----

struct GridCase {
  const char* name;
  double w, h;
  uint32_t max_chars;
  size_t length;
  uint32_t flags;
  int first_cell;
  double cell_width;
  bool height_bound;  // the box height, not the cell width, limits the size
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class TextGridLayout : public testing::TestWithParam<GridCase> {};

TEST_P(TextGridLayout, PlacesTheTextOnWholeCells) {
  const GridCase& c = GetParam();
  const FontMetrics m{.advance = 0.6, .ascent = 0.9, .descent = 0.25};
  const TextGrid g = lay_out_text(10, 20, c.w, c.h, c.max_chars, c.length, c.flags, m);
  EXPECT_EQ(g.first_cell, c.first_cell);
  EXPECT_DOUBLE_EQ(g.cell_width, c.cell_width);
  EXPECT_DOUBLE_EQ(g.cell_left(0), 10 + c.first_cell * c.cell_width);
  const double by_width = c.cell_width / m.advance, by_height = c.h / (m.ascent + m.descent);
  EXPECT_DOUBLE_EQ(g.em, c.height_bound ? by_height : by_width);
  EXPECT_LE(g.em * m.advance, g.cell_width + 1e-9) << "a glyph fits its cell";
  EXPECT_LE(g.em * (m.ascent + m.descent), c.h + 1e-9) << "the line fits the box";
  if (c.flags & frame::DrawTextFlags::CentreVertically)
    EXPECT_NEAR(g.baseline - m.ascent * g.em + (m.ascent + m.descent) * g.em / 2, 20 + c.h / 2, 1e-9) << "the line centred";
  else
    EXPECT_DOUBLE_EQ(g.baseline, 20 + m.ascent * g.em);
}

constexpr uint32_t Centred = frame::DrawTextFlags::CentredLine;
INSTANTIATE_TEST_SUITE_P(
    Cases, TextGridLayout,
    testing::Values(GridCase{"FullTextInAWideBox", 48, 15, 4, 4, Centred, 0, 12, true},
                    GridCase{"FullTextInANarrowBox", 72, 8, 18, 18, Centred, 0, 4, false},
                    GridCase{"ShorterTextCentredOnWholeCells", 40, 16, 5, 3, Centred, 1, 8, false},
                    GridCase{"OddSpareCellGoesRight", 40, 16, 5, 4, Centred, 0, 8, false},
                    GridCase{"LeftAlignedWithoutTheCentringFlag", 40, 16, 5, 2, frame::DrawTextFlags::SingleLine, 0,
                             8, false},
                    GridCase{"TextLongerThanDeclaredGetsACellEach", 40, 16, 2, 4, Centred, 0, 10, true},
                    GridCase{"NothingDeclaredStillOneCell", 15, 10, 0, 0, Centred, 0, 15, true}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// ---- Every string of every built module ----

struct ModuleAtScale {
  std::string module;
  double scale;
};
void PrintTo(const ModuleAtScale& c, std::ostream* os) { *os << c.module << " at scale " << c.scale; }

std::vector<ModuleAtScale> modules_at_scales() {
  std::vector<ModuleAtScale> out;
  for (const std::string& file : find_module_files(default_module_dir()))
    for (double scale : {1.0, 2.0, 3.0}) out.push_back({std::filesystem::path(file).stem().string(), scale});
  return out;
}

class EveryString : public testing::TestWithParam<ModuleAtScale> {
 protected:
  void SetUp() override { module_ = ModuleFile::open(resolve_module(GetParam().module, default_module_dir())); }

  // The string alone, showing `text`: the part of the picture its box covers.
  test::Picture draw_alone(const ElementInfo& info, const std::string& text) const {
    std::vector<ElementDisplay> display;
    for (const ElementInfo& e : module_->elements()) {
      ElementDisplay d;
      d.index = e.index;
      d.parent = e.parent;
      d.kind = e.element->kind;
      d.drawn = e.index == info.index;
      display.push_back(d);
    }
    display[size_t(info.index - 1)].text = text;
    const auto* s = reinterpret_cast<const frame::StringElement*>(info.element);
    return test::draw_picture(*module_, display, GetParam().scale, Lighting::Day,
                              {s->header.position.x, s->header.position.y, s->box.width, s->box.height});
  }

  std::vector<const ElementInfo*> strings() const {
    std::vector<const ElementInfo*> out;
    for (const ElementInfo& e : module_->elements())
      if (e.element->kind == frame::ElementKind::String) out.push_back(&e);
    return out;
  }

  std::unique_ptr<ModuleFile> module_;
};

TEST_P(EveryString, ATextOfTheDeclaredLengthSpansItsBoxWithGlyphsAsLargeAsTheCellsAllow) {
  const double scale = GetParam().scale;
  for (const ElementInfo* info : strings()) {
    const auto* s = reinterpret_cast<const frame::StringElement*>(info->element);
    if (s->max_chars == 0 || s->foreground_rgb == s->background_rgb) continue;
    SCOPED_TRACE("element " + std::to_string(info->index));
    const Rect box{double(s->header.position.x), double(s->header.position.y), double(s->box.width),
                   double(s->box.height)};
    const double cell = box.width / s->max_chars;
    const test::Picture p = draw_alone(*info, std::string(s->max_chars, '0'));
    const Ink ink = test::ink_in(p, box, test::ink_unlike(s->background_rgb));
    ASSERT_GT(ink.weight, 0) << "the text shows";
    EXPECT_GE(ink.width(), box.width - cell) << "spans its box within one cell";
    EXPECT_GE(ink.left, box.x);
    EXPECT_LE(ink.right, box.x + box.width);
    // One glyph alone: as wide as its cell or as tall as the box lets it be.
    const test::Picture one = draw_alone(*info, "0");
    const Ink glyph = test::ink_in(one, box, test::ink_unlike(s->background_rgb));
    EXPECT_GE(std::max(glyph.width() / cell, glyph.bottom - glyph.top > 0 ? (glyph.bottom - glyph.top) / box.height : 0),
              0.5)
        << "glyph " << glyph.width() << " x " << glyph.bottom - glyph.top << " in a cell of " << cell << " x "
        << box.height;
    EXPECT_NEAR(ink.centre_y, box.y + box.height / 2, 0.1 * box.height + 0.5 / scale) << "centred in the box height";
  }
}

TEST_P(EveryString, EachCharacterStandsCentredInItsOwnCell) {
  const double scale = GetParam().scale;
  for (const ElementInfo* info : strings()) {
    const auto* s = reinterpret_cast<const frame::StringElement*>(info->element);
    if (s->max_chars == 0 || s->foreground_rgb == s->background_rgb) continue;
    const Rect box{double(s->header.position.x), double(s->header.position.y), double(s->box.width),
                   double(s->box.height)};
    const double cell = box.width / s->max_chars;
    for (uint32_t i = 0; i < s->max_chars; ++i) {
      SCOPED_TRACE("element " + std::to_string(info->index) + ", character " + std::to_string(i));
      std::string text(s->max_chars, ' ');
      text[i] = '0';
      const Ink ink = test::ink_in(draw_alone(*info, text), box, test::ink_unlike(s->background_rgb));
      ASSERT_GT(ink.weight, 0);
      // Glyphs stand on whole device pixels, so half a device pixel off at most.
      EXPECT_NEAR(ink.centre_x, box.x + (i + 0.5) * cell, 0.5 / scale + 0.25);
      EXPECT_GE(ink.left, box.x + i * cell - 0.5 / scale);
      EXPECT_LE(ink.right, box.x + (i + 1) * cell + 0.5 / scale);
    }
  }
}

// A callback may write any byte: each takes its cell (bytes above 0x7F as
// Latin-1, control characters blank), and the strings after it still draw.
TEST(TextGrid, AnyByteTakesItsCellAndTheRestOfThePictureStillDraws) {
  auto module = ModuleFile::open(resolve_module("radio_panel", default_module_dir()));
  std::vector<ElementDisplay> display;
  std::vector<size_t> strings;  // positions in `display`
  for (const ElementInfo& e : module->elements()) {
    ElementDisplay d;
    d.index = e.index;
    d.kind = e.element->kind;
    if (d.kind == frame::ElementKind::String) strings.push_back(display.size());
    display.push_back(d);
  }
  ASSERT_GE(strings.size(), 2u);
  // The first string with the odd bytes, the last with a plain figure.
  display[strings.front()].text = "\x01\x7F\x80\xE9\xFF\x9F";
  display[strings.back()].text = "0";
  const test::Picture p = test::draw_picture(*module, display, 2);
  for (size_t i : {strings.front(), strings.back()}) {
    const auto* s = reinterpret_cast<const frame::StringElement*>(module->elements()[i].element);
    const Rect box{double(s->header.position.x), double(s->header.position.y), double(s->box.width),
                   double(s->box.height)};
    const Ink ink = test::ink_in(p, box, test::ink_unlike(s->background_rgb));
    EXPECT_GT(ink.weight, 0) << "element " << i + 1;
    if (i == strings.front()) {
      // Only the two letters show, in the fourth and fifth of six cells.
      ASSERT_EQ(s->max_chars, 6u);
      const double cell = box.width / s->max_chars;
      EXPECT_GE(ink.left, box.x + 3 * cell - 0.5);
      EXPECT_LE(ink.right, box.x + 5 * cell + 0.5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, EveryString, testing::ValuesIn(modules_at_scales()),
                         [](const testing::TestParamInfo<ModuleAtScale>& info) {
                           return info.param.module + "_at_scale_" + std::to_string(int(info.param.scale));
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryString);

}  // namespace
}  // namespace panel
