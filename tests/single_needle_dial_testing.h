// Checks shared by the tests of the single-needle flight dials, each run on
// a dial's built module file through the host: its declaration against a
// table of what it should declare, its needle against a table of values, its
// failure keys, its turning rate, and its painted marks against the needle's
// own calibration.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/module.h"
#include "host/evaluate/calibration.h"
#include "host/probe/probe.h"
#include "tests/gauge_report.h"

namespace flight::single_needle_dial_testing {

using nlohmann::json;

// Element numbers in tree order, the same in every dial.
inline constexpr int BackgroundEl = 1, DialFaceEl = 2, NeedleEl = 3;

struct BitmapDecl {
  int32_t id;
  frame::Size size;
};

struct TooltipDecl {
  uint32_t outer_help_id;             // on the whole-gauge parent
  std::optional<frame::Box> inner;    // a parent inside it, if any
  uint32_t inner_help_id;
};

struct Declaration {
  const char* module;
  const char* gauge_name;
  uint32_t default_width_mm;
  BitmapDecl background, face, needle;
  uint32_t face_flags;
  int needle_parent;  // the element the needle hangs from
  frame::Point position, pivot;
  uint32_t token;
  bool clamps;  // whether the needle has its clamping callback
  uint32_t turning_rate;
  std::vector<frame::CalibrationPoint> rows;
  std::optional<std::vector<frame::FailureEntry>> face_failures;  // none: no list at all
  std::vector<frame::FailureEntry> needle_failures;
  std::optional<TooltipDecl> tooltip;  // none: no mouse area list
};

inline std::unique_ptr<panel::ModuleFile> open_module(const char* module) {
  return panel::test::open_shipped_module(module);
}

inline void expect_failure_list(const frame::FailureRecord* list, const std::vector<frame::FailureEntry>& expected) {
  ASSERT_NE(list, nullptr);
  size_t i = 0;
  for (; i < expected.size(); ++i) {
    SCOPED_TRACE("failure record " + std::to_string(i));
    EXPECT_EQ(list[i].key, expected[i].key);
    EXPECT_EQ(list[i].action, expected[i].action);
    EXPECT_EQ(list[i].reserved, 0u);
    if (list[i].key == 0) return;
  }
  EXPECT_EQ(list[i].key, 0u) << "the list ends after its records";
}

// Everything the module file declares, element by element.
inline void expect_declared(const Declaration& d) {
  const json r = panel::run_probe({.module = d.module, .actions = {"update"}});
  EXPECT_EQ(r.at("gauge"), d.gauge_name);
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), d.default_width_mm);
  EXPECT_EQ(r.at("size"), json({d.background.size.width, d.background.size.height}));
  ASSERT_EQ(r.at("elements").size(), 3u);
  const int parents[] = {0, BackgroundEl, d.needle_parent};
  const char* kinds[] = {"static", "static", "needle"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("element " + std::to_string(i + 1));
    EXPECT_EQ(panel::test::element(r, i + 1).at("parent"), parents[i]);
    EXPECT_EQ(panel::test::element(r, i + 1).at("kind"), kinds[i]);
    EXPECT_TRUE(panel::test::element(r, i + 1).at("drawn").get<bool>());
  }
  EXPECT_TRUE(r.at("key_events").empty());
  EXPECT_TRUE(r.at("lookups").empty()) << "the needle reads only its own variable";

  const auto module = open_module(d.module);
  const auto& elements = module->elements();
  const frame::ElementHeader* background = elements[BackgroundEl - 1].element;
  const frame::ElementHeader* face = elements[DialFaceEl - 1].element;
  const auto* needle = reinterpret_cast<const frame::NeedleElement*>(elements[NeedleEl - 1].element);
  struct Row {
    const frame::ElementHeader* element;
    int32_t resource;
    frame::Point position, pivot;
    uint32_t flags;
  };
  const Row rows[] = {
      {background, d.background.id, {0, 0}, {0, 0}, frame::ImageFlags::Transparent},
      {face, d.face.id, {0, 0}, {0, 0}, d.face_flags},
      {&needle->header, d.needle.id, d.position, d.pivot, 0x4003},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("resource " + std::to_string(row.resource));
    EXPECT_EQ(row.element->resource_id, row.resource);
    EXPECT_EQ(row.element->position.x, row.position.x);
    EXPECT_EQ(row.element->position.y, row.position.y);
    EXPECT_EQ(row.element->pivot.x, row.pivot.x);
    EXPECT_EQ(row.element->pivot.y, row.pivot.y);
    EXPECT_EQ(row.element->image_flags, row.flags);
    EXPECT_EQ(row.element->special_flags, 0u);
  }
  EXPECT_EQ(background->failure_list, nullptr);
  if (d.face_failures) {
    SCOPED_TRACE("dial face");
    expect_failure_list(face->failure_list, *d.face_failures);
  } else {
    EXPECT_EQ(face->failure_list, nullptr);
  }
  {
    SCOPED_TRACE("needle");
    expect_failure_list(needle->header.failure_list, d.needle_failures);
  }
  EXPECT_EQ(needle->header.children, nullptr);

  EXPECT_EQ(needle->variable.token, d.token);
  EXPECT_EQ(needle->callback.element != nullptr, d.clamps);
  EXPECT_EQ(needle->turning_rate, d.turning_rate);
  ASSERT_EQ(needle->calibration_rows, d.rows.size());
  for (size_t i = 0; i < d.rows.size(); ++i) {
    SCOPED_TRACE("calibration row " + std::to_string(i));
    EXPECT_EQ(needle->calibration[i].value, d.rows[i].value);
    EXPECT_EQ(needle->calibration[i].x, d.rows[i].towards.x);
    EXPECT_EQ(needle->calibration[i].y, d.rows[i].towards.y);
    EXPECT_EQ(needle->calibration[i].degrees, 0u);
  }

  // Bitmaps: exactly the three, of their declared sizes, in 24-bit colour.
  EXPECT_EQ(module->bitmaps().size(), 3u);
  for (const BitmapDecl& b : {d.background, d.face, d.needle}) {
    SCOPED_TRACE("bitmap " + std::to_string(b.id));
    const panel::Bitmap* bitmap = module->bitmap(b.id);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, b.size.width);
    EXPECT_EQ(bitmap->height, b.size.height);
    EXPECT_EQ(bitmap->depth, 24);
  }

  // The tooltip: no child takes a click anywhere.
  const frame::MouseArea* list = module->gauge().mouse_areas;
  if (!d.tooltip) {
    EXPECT_EQ(list, nullptr);
    return;
  }
  std::vector<frame::MouseArea> expected = {frame::parent(frame::WholeGauge, d.tooltip->outer_help_id)};
  if (d.tooltip->inner) {
    expected.push_back(frame::parent(*d.tooltip->inner, d.tooltip->inner_help_id));
    expected.push_back(frame::end_parent());
  }
  expected.push_back(frame::end_parent());
  expected.push_back({});
  panel::test::expect_tooltip_areas(list, expected);
}

// The tooltip shown at points of the gauge, and that clicks send nothing.
struct TooltipCase {
  double x, y;
  uint32_t help_id;
};

inline void expect_tooltips(const char* module, const std::vector<TooltipCase>& cases) {
  panel::ProbeSession session({.module = module});
  session.run("update");
  for (const TooltipCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(session.gauge().mouse().help_id_at(c.x, c.y), c.help_id);
    EXPECT_EQ(session.gauge().mouse().clickable_at(c.x, c.y), -1);
  }
  session.run("click:30,30");
  session.run("hold:30,30,1");
  EXPECT_TRUE(session.json().at("key_events").empty());
}

// One value of the needle's token and what the needle shows after one update
// (the first update places a needle at once). A NaN `shown` means the value
// passes through as NaN.
struct NeedleCase {
  const char* name;
  double set;
  double shown;
  double angle_deg;
};

inline void PrintTo(const NeedleCase& c, std::ostream* os) { *os << c.name << " (" << c.set << ")"; }
inline std::string case_name(const testing::TestParamInfo<NeedleCase>& info) { return info.param.name; }

inline void expect_needle_case(const char* module, uint32_t token, const NeedleCase& c) {
  panel::ProbeSession session({.module = module});
  session.run(panel::test::set_action(int(token), c.set));
  session.run("update");
  const panel::ElementDisplay& needle = session.gauge().display()[NeedleEl - 1];
  if (std::isnan(c.shown)) {
    EXPECT_TRUE(std::isnan(needle.value)) << needle.value;
  } else {
    EXPECT_EQ(needle.value, c.shown);
  }
  EXPECT_TRUE(std::isfinite(needle.angle_deg));
  EXPECT_LT(panel::test::angle_diff(needle.angle_deg, c.angle_deg), 0.6) << needle.angle_deg;
  // The callback leaves the variable as the host fetched it.
  const auto* element = reinterpret_cast<const frame::NeedleElement*>(session.module().elements()[NeedleEl - 1].element);
  if (std::isnan(c.set)) {
    EXPECT_TRUE(std::isnan(element->variable.value.number));
  } else {
    EXPECT_EQ(element->variable.value.number, c.set);
  }
}

// How the needle reacts while a failure key is active.
enum class Effect { None, Zero, Freeze };

struct FailureCase {
  const char* name;
  uint32_t key;
  Effect effect;
};

inline void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name << " (key " << c.key << ")"; }
inline std::string failure_case_name(const testing::TestParamInfo<FailureCase>& info) { return info.param.name; }

// The needle shows `before`, the key fails, the variable moves to `after`:
// the needle shows 0, keeps `before` or follows to `after`, given time to turn
// there; the face and the needle stay drawn under every key. Repaired, the
// needle follows the variable again.
inline void expect_failure_case(const char* module, uint32_t token, double before, double after, const FailureCase& c) {
  panel::ProbeSession session({.module = module});
  session.run(panel::test::set_action(int(token), before));
  session.run("update");
  const double before_angle = session.gauge().display()[NeedleEl - 1].angle_deg;
  session.run("fail:" + std::to_string(c.key));
  session.run(panel::test::set_action(int(token), after));
  session.run("dt:60");
  session.run("update:2");
  const json r = session.json();
  for (int i = BackgroundEl; i <= NeedleEl; ++i) EXPECT_TRUE(panel::test::element(r, i).at("drawn").get<bool>()) << i;
  const double expected = c.effect == Effect::Zero ? 0.0 : c.effect == Effect::Freeze ? before : after;
  EXPECT_EQ(panel::test::value_of(r, NeedleEl), expected);
  if (c.effect == Effect::Freeze) {
    EXPECT_EQ(panel::test::angle_of(r, NeedleEl), before_angle);
  }

  session.run("repair:" + std::to_string(c.key));
  session.run("update:2");
  EXPECT_EQ(panel::test::value_of(session.json(), NeedleEl), after);
}

// After the first update, the needle moves towards a new value no faster
// than its turning rate (or at once when it has none), along its scale.
inline void expect_turning_rate(const char* module, uint32_t token, double from, double to, uint32_t rate_deg_s) {
  panel::ProbeSession session({.module = module});
  session.run(panel::test::set_action(int(token), from));
  session.run("update");
  const panel::Calibration cal = panel::test::needle_calibration(*panel::test::needle_record(session.module(), NeedleEl));
  EXPECT_LT(panel::test::angle_diff(session.gauge().display()[NeedleEl - 1].angle_deg, cal.angle_for(from)), 1e-9)
      << "placed at once on the first update";
  session.run(panel::test::set_action(int(token), to));
  const double step_s = 0.5;
  session.run("dt:0.5");
  const double total = cal.angle_for(to) - cal.angle_for(from);
  const double direction = total < 0 ? -1 : 1;
  double travelled = 0;
  for (int i = 1; std::abs(travelled) < std::abs(total) - 1e-9; ++i) {
    SCOPED_TRACE("update " + std::to_string(i));
    ASSERT_LT(i, 200);
    session.run("update");
    const double expected = rate_deg_s == 0 ? total : direction * std::min(std::abs(total), rate_deg_s * step_s * i);
    const double shown = session.gauge().display()[NeedleEl - 1].angle_deg;
    EXPECT_LT(panel::test::angle_diff(shown, cal.angle_for(from) + expected), 1e-6) << shown;
    travelled = expected;
  }
}

// The dial's marks stand where the needle points: for every value, some
// pixel of the bitmap in that direction from the needle's position, between
// the two radii, passes `is_mark`. With `slack` 1, a pixel beside the line
// counts too (a figure such as "1.0" has a gap where the line crosses it).
inline void expect_marks_where_the_needle_points(const char* module, int32_t bitmap_id, const std::vector<double>& values,
                                                  double r_inner, double r_outer,
                                                  const std::function<bool(uint32_t)>& is_mark, int slack = 0) {
  const auto file = open_module(module);
  const auto* element = panel::test::needle_record(*file, NeedleEl);
  const panel::Calibration cal = panel::test::needle_calibration(*element);
  const panel::Bitmap& bitmap = *file->bitmap(bitmap_id);
  for (double value : values) {
    SCOPED_TRACE("value " + std::to_string(value));
    const double a = cal.angle_for(value) * M_PI / 180.0;
    bool found = false;
    for (double r = r_inner; r <= r_outer && !found; r += 0.25) {
      const int x0 = int(std::floor(element->header.position.x + r * std::sin(a)));
      const int y0 = int(std::floor(element->header.position.y - r * std::cos(a)));
      for (int y = y0 - slack; y <= y0 + slack && !found; ++y)
        for (int x = x0 - slack; x <= x0 + slack && !found; ++x)
          if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height) found = is_mark(bitmap.at(x, y));
    }
    EXPECT_TRUE(found);
  }
}

inline int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }
inline bool is_light(uint32_t c) { return channel(c, 16) > 0xB0 && channel(c, 8) > 0xB0 && channel(c, 0) > 0x90; }
inline bool is_key(uint32_t c) { return c == 0; }
// A fine tick, softened by its sub-pixel place: well above a dark face.
inline bool is_pale(uint32_t c) { return channel(c, 16) > 0x70 && channel(c, 8) > 0x70 && channel(c, 0) > 0x60; }

inline bool all_key(const panel::Bitmap& b) {
  for (uint32_t c : b.pixels)
    if (c != 0) return false;
  return true;
}

}  // namespace flight::single_needle_dial_testing
