// Reading a probe report in gauge tests: the element by its tree-order
// number, and the fields a test checks most.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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
// The distance between two angles in degrees, across the wrap.
inline double angle_diff(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

inline std::unique_ptr<ModuleFile> open_shipped_module(const std::string& name) {
  return ModuleFile::open(resolve_module(name, default_module_dir()));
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
template <size_t N>
void expect_areas(const GaugeRunner& gauge, const AreaCase (&areas)[N]) {
  const auto& resolved = gauge.mouse().areas();
  ASSERT_EQ(resolved.size(), N);
  for (size_t i = 0; i < N; ++i) {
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
