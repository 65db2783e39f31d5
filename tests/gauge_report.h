// Reading a probe report in gauge tests: the element by its tree-order
// number, and the fields a test checks most.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/evaluate/calibration.h"
#include "host/evaluate/gauge_instance.h"
#include "host/load/module_file.h"
#include "host/probe/probe.h"

namespace panel::test {

using nlohmann::json;

inline const json& element(const json& report, int index) { return report.at("elements").at(size_t(index - 1)); }
inline double value_of(const json& report, int index) { return element(report, index).at("value").get<double>(); }
inline double angle_of(const json& report, int index) { return element(report, index).at("angle").get<double>(); }
inline std::string text_of(const json& report, int index) { return element(report, index).at("text").get<std::string>(); }
// An icon's state, -1 when it shows no bitmap.
inline int state_of(const json& report, int index) {
  const json& s = element(report, index).at("state");
  return s.is_null() ? -1 : s.get<int>();
}
// The ids of the key events sent, each checked to carry `value`.
inline std::vector<uint32_t> event_ids(const json& report, uint32_t value = 0) {
  std::vector<uint32_t> ids;
  for (const json& e : report.at("key_events")) {
    EXPECT_EQ(e.at("value").get<uint32_t>(), value);
    ids.push_back(e.at("id").get<uint32_t>());
  }
  return ids;
}
// A set action with the value written exactly.
inline std::string set_action(int token, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "set:%d=%.17g", token, value);
  return buffer;
}
// A click action at a gauge pixel, written exactly.
inline std::string click_action(double x, double y) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "click:%.17g,%.17g", x, y);
  return buffer;
}
// A set action with the value as written ("0x1234", "nan", "1e300").
inline std::string set_text(uint32_t token, const std::string& value) {
  return "set:" + std::to_string(token) + "=" + value;
}
// A fail or repair action on a failure key.
inline std::string fail_action(uint32_t key) { return "fail:" + std::to_string(key); }
inline std::string repair_action(uint32_t key) { return "repair:" + std::to_string(key); }
// The distance between two angles in degrees, across the wrap.
inline double angle_diff(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

inline std::unique_ptr<ModuleFile> open_shipped_module(const std::string& name) {
  return ModuleFile::open(resolve_module(name, default_module_dir()));
}

// The declared tree against a table of rows in tree order, each with the
// element's parent, kind, resource id, position, pivot (where the rows have
// one) and image flags; a test's own rows may carry more columns, which it
// checks itself.
template <typename Rows>
void expect_element_tree(const json& report, const ModuleFile& module, const Rows& rows) {
  const size_t n = std::size(rows);
  ASSERT_EQ(report.at("elements").size(), n);
  ASSERT_EQ(module.elements().size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("element " + std::to_string(i + 1));
    const auto& row = rows[i];
    EXPECT_EQ(report.at("elements").at(i).at("parent"), row.parent);
    EXPECT_EQ(report.at("elements").at(i).at("kind"), row.kind);
    const frame::ElementHeader* e = module.elements()[i].element;
    EXPECT_EQ(e->resource_id, row.resource);
    EXPECT_EQ(e->position.x, row.position.x);
    EXPECT_EQ(e->position.y, row.position.y);
    if constexpr (requires { row.pivot; }) {
      EXPECT_EQ(e->pivot.x, row.pivot.x);
      EXPECT_EQ(e->pivot.y, row.pivot.y);
    }
    EXPECT_EQ(e->image_flags, row.image_flags);
  }
}

// A needle of the module's tree, by its tree-order number.
inline const frame::NeedleElement* needle_record(const ModuleFile& module, int index) {
  return reinterpret_cast<const frame::NeedleElement*>(module.elements().at(size_t(index - 1)).element);
}
// The calibration that turns the needle, built from its record as the host builds it.
inline Calibration needle_calibration(const frame::NeedleElement& needle) {
  return Calibration(needle.header.position, {needle.calibration, needle.calibration_rows});
}

// A mouse area list that only shows tooltips: each record as expected (kind,
// box and help id, the list's end included), and none with a cursor, a
// click, a key event or a mouse function.
inline void expect_tooltip_areas(const frame::MouseArea* list, std::span<const frame::MouseArea> expected) {
  ASSERT_NE(list, nullptr);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("mouse area " + std::to_string(i + 1));
    EXPECT_EQ(list[i].kind, expected[i].kind);
    EXPECT_EQ(list[i].box.x, expected[i].box.x);
    EXPECT_EQ(list[i].box.y, expected[i].box.y);
    EXPECT_EQ(list[i].box.width, expected[i].box.width);
    EXPECT_EQ(list[i].box.height, expected[i].box.height);
    EXPECT_EQ(list[i].cursor, frame::Cursor::None);
    EXPECT_EQ(list[i].help_id, expected[i].help_id);
    EXPECT_EQ(list[i].mouse_flags, 0u);
    EXPECT_EQ(list[i].key_event, 0u);
    EXPECT_EQ(list[i].function, nullptr);
  }
}

// A bitmap the module file carries: its resource id, size and depth.
struct BitmapSize {
  int32_t id;
  int width, height, depth;
};
// The module file carries exactly these bitmaps, each of its size and depth.
inline void expect_bitmap_sizes(const ModuleFile& module, std::span<const BitmapSize> expected) {
  EXPECT_EQ(module.bitmaps().size(), expected.size());
  for (const BitmapSize& e : expected) {
    SCOPED_TRACE(e.id);
    const Bitmap* b = module.bitmap(e.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, e.width);
    EXPECT_EQ(b->height, e.height);
    EXPECT_EQ(b->depth, e.depth);
  }
}

// A pixel's channels (0x00RRGGBB), and white as a large mark shows it.
inline int red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int blue(uint32_t c) { return int(c & 0xFF); }
inline bool is_white(uint32_t c) { return red(c) > 0xD0 && green(c) > 0xD0 && blue(c) > 0xD0; }

// The brightest pixel within half a pixel either side of the ray from
// `centre` at `angle_deg` clockwise from straight up, at `radius`: where a
// thin mark painted along the ray shows, whatever its sub-pixel place.
inline uint32_t brightest_across(const Bitmap& b, frame::Point centre, double angle_deg, double radius) {
  auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
  const double a = angle_deg * M_PI / 180;
  uint32_t best = 0;
  for (double d = -0.5; d <= 0.5; d += 0.25) {
    const uint32_t c = b.at(int(std::floor(centre.x + radius * std::sin(a) + d * std::cos(a))),
                            int(std::floor(centre.y - radius * std::cos(a) + d * std::sin(a))));
    if (brightness(c) > brightness(best)) best = c;
  }
  return best;
}

// Every string the gauge shows keeps within its declared number of characters.
inline void expect_texts_within_length(ProbeSession& session) {
  for (const ElementDisplay& d : session.gauge().display()) {
    if (d.kind != frame::ElementKind::String) continue;
    auto* s = reinterpret_cast<frame::StringElement*>(session.module().elements()[size_t(d.index - 1)].element);
    EXPECT_LE(d.text.size(), s->max_chars) << "element " << d.index;
  }
}

// A mouse area as the host resolves it, in gauge pixels.
struct ResolvedAreaCase {
  double x, y, w, h;
  frame::Cursor cursor;
  uint32_t flags;
};

// The gauge's resolved areas, in order; none carries a help id or key event.
template <size_t N>
void expect_resolved_areas(const GaugeRunner& gauge, const ResolvedAreaCase (&areas)[N]) {
  const auto& resolved = gauge.mouse().areas();
  ASSERT_EQ(resolved.size(), N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(resolved[i].x, areas[i].x);
    EXPECT_DOUBLE_EQ(resolved[i].y, areas[i].y);
    EXPECT_DOUBLE_EQ(resolved[i].width, areas[i].w);
    EXPECT_DOUBLE_EQ(resolved[i].height, areas[i].h);
    EXPECT_EQ(resolved[i].cursor, areas[i].cursor);
    EXPECT_EQ(resolved[i].mouse_flags, areas[i].flags);
    EXPECT_EQ(resolved[i].help_id, 0u);
    EXPECT_EQ(resolved[i].key_event, 0u);
  }
}

}  // namespace panel::test

namespace panel::test {

// A mouse area as the host resolves it, with its tooltip and what a click does.
struct AreaCase {
  double x, y, w, h;
  frame::Cursor cursor;
  uint32_t help_id;
  uint32_t flags;
  uint32_t key_event;
  bool calls_function;
};

// The gauge's resolved areas, in the order the module declares them.
inline void expect_areas(const GaugeRunner& gauge, std::span<const AreaCase> areas) {
  const auto& resolved = gauge.mouse().areas();
  ASSERT_EQ(resolved.size(), areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE("area " + std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(resolved[i].x, areas[i].x);
    EXPECT_DOUBLE_EQ(resolved[i].y, areas[i].y);
    EXPECT_DOUBLE_EQ(resolved[i].width, areas[i].w);
    EXPECT_DOUBLE_EQ(resolved[i].height, areas[i].h);
    EXPECT_EQ(resolved[i].cursor, areas[i].cursor);
    EXPECT_EQ(resolved[i].help_id, areas[i].help_id);
    EXPECT_EQ(resolved[i].mouse_flags, areas[i].flags);
    EXPECT_EQ(resolved[i].key_event, areas[i].key_event);
    EXPECT_EQ(resolved[i].function != nullptr, areas[i].calls_function);
  }
}

// Failure keys worth trying on any gauge: every key the panel lists, and a
// few it does not.
inline std::vector<uint32_t> failure_keys_to_try() {
  std::vector<uint32_t> keys;
  for (uint32_t k = 1; k <= 24; ++k) keys.push_back(k);
  keys.push_back(100);
  return keys;
}

// The mouse functions a probe saw called: (area entry, returned value).
inline std::vector<std::pair<int, int>> mouse_function_calls(const json& report) {
  std::vector<std::pair<int, int>> calls;
  for (const json& c : report.at("mouse_functions")) calls.emplace_back(c.at("area").get<int>(), c.at("returned").get<int>());
  return calls;
}

}  // namespace panel::test
