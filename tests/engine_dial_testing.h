// Checks every engine dial shares, run by each dial's own test through its
// built module file: the declared tree and its shared lists, the tooltip, the
// failure keys, the turning rate, the bitmaps, and where the face's marks
// stand against the needle's calibration. Each dial's test gives its own
// expectations and its own tables of values and angles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/module.h"
#include "host/compose/panel_session.h"
#include "host/evaluate/calibration.h"
#include "host/input/tooltips.h"
#include "host/probe/probe.h"
#include "tests/demo_flight_gauge.h"
#include "tests/gauge_report.h"
#include "tests/hostile_values.h"

namespace engine_dial::test {

using nlohmann::json;
using panel::test::angle_diff;
using panel::test::angle_of;
using panel::test::element;
using panel::test::set_action;
using panel::test::value_of;

// Element numbers in tree order.
inline constexpr int BackgroundEl = 1, FaceEl = 2, FirstNeedleEl = 3, SecondNeedleEl = 4;

struct NeedleExpectation {
  uint32_t token;
  bool has_callback;
};

struct DialExpectation {
  const char* module;
  const char* gauge;
  uint32_t width_mm;
  frame::Size background;
  frame::Size face;
  frame::Point centre;
  std::vector<frame::CalibrationPoint> scale;
  std::vector<uint32_t> zeroed_by;  // the failure keys of the dial's list, each with action zero
  std::vector<NeedleExpectation> needles;
  uint32_t help_id;
};

inline json probe(const std::string& module, const std::vector<std::string>& actions) {
  return panel::run_probe({.module = module, .actions = actions});
}

inline std::unique_ptr<panel::ModuleFile> open_module(const DialExpectation& dial) {
  return panel::test::open_shipped_module(dial.module);
}

using panel::test::needle_record;

inline panel::Calibration calibration_of(const panel::ModuleFile& module) {
  return panel::test::needle_calibration(*needle_record(module, FirstNeedleEl));
}

// The gauge, its tree and every field the pattern fixes.
inline void expect_declared_dial(const DialExpectation& dial) {
  SCOPED_TRACE(dial.module);
  const json r = probe(dial.module, {"update"});
  EXPECT_EQ(r.at("gauge"), dial.gauge);
  EXPECT_EQ(r.at("header_version"), 700);
  EXPECT_EQ(r.at("default_width_mm"), dial.width_mm);
  EXPECT_EQ(r.at("size"), json({dial.background.width, dial.background.height}));

  const size_t count = 2 + dial.needles.size();
  ASSERT_EQ(r.at("elements").size(), count);
  const auto module = open_module(dial);
  const auto& elements = module->elements();
  ASSERT_EQ(elements.size(), count);

  struct Row {
    int parent;
    const char* kind;
    int32_t resource;
    frame::Point position, pivot;
    uint32_t image_flags;
  };
  std::vector<Row> tree = {
      {0, "static", 0x1000, {0, 0}, {0, 0}, 0x1},
      {1, "static", 0x1100, {0, 0}, {0, 0}, 0x4003},
  };
  for (size_t i = 0; i < dial.needles.size(); ++i)
    tree.push_back({int(2 + i), "needle", int32_t(0x1101 + i), dial.centre, {6, 6}, 0x4003});
  panel::test::expect_element_tree(r, *module, tree);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("element " + std::to_string(i + 1));
    EXPECT_TRUE(r.at("elements").at(i).at("drawn").get<bool>());
    EXPECT_EQ(elements[i].element->special_flags, 0u);
  }

  // The background has no failure list; the face and the needles share one.
  EXPECT_EQ(elements[0].element->failure_list, nullptr);
  const frame::FailureRecord* list = elements[1].element->failure_list;
  ASSERT_NE(list, nullptr);
  for (size_t i = 2; i < count; ++i) EXPECT_EQ(elements[i].element->failure_list, list) << "element " << i + 1;
  for (size_t k = 0; k < dial.zeroed_by.size(); ++k) {
    EXPECT_EQ(list[k].key, dial.zeroed_by[k]);
    EXPECT_EQ(list[k].action, frame::FailureAction::Zero);
    EXPECT_EQ(list[k].reserved, 0u);
  }
  EXPECT_EQ(list[dial.zeroed_by.size()].key, 0u) << "the list ends after its keys";

  // Every needle: its token and callback, six degrees a second, and the one
  // table of the gauge.
  const frame::NeedleElement* first = needle_record(*module, FirstNeedleEl);
  for (size_t i = 0; i < dial.needles.size(); ++i) {
    SCOPED_TRACE("needle " + std::to_string(i + 1));
    const frame::NeedleElement* n = needle_record(*module, int(FirstNeedleEl + i));
    EXPECT_EQ(n->variable.token, dial.needles[i].token);
    EXPECT_EQ(n->callback.element != nullptr, dial.needles[i].has_callback);
    EXPECT_EQ(n->callback.element, first->callback.element) << "one callback serves both needles";
    EXPECT_EQ(n->turning_rate, 6u);
    EXPECT_EQ(n->calibration, first->calibration) << "one table per gauge";
    ASSERT_EQ(n->calibration_rows, dial.scale.size());
    for (size_t row = 0; row < dial.scale.size(); ++row) {
      EXPECT_EQ(n->calibration[row].x, dial.scale[row].towards.x);
      EXPECT_EQ(n->calibration[row].y, dial.scale[row].towards.y);
      EXPECT_EQ(n->calibration[row].value, dial.scale[row].value);
      EXPECT_EQ(n->calibration[row].degrees, 0u);
    }
  }
  // The second needle is the only child of the first, so it is drawn above it.
  if (dial.needles.size() == 2) {
    ASSERT_NE(first->header.children, nullptr);
    EXPECT_EQ(first->header.children[0], elements[3].element);
    EXPECT_EQ(first->header.children[1], nullptr);
    EXPECT_EQ(elements[3].element->children, nullptr);
  } else {
    EXPECT_EQ(first->header.children, nullptr);
  }

  // Mouse areas: the whole gauge, the tooltip parent over the background, and their ends.
  const frame::MouseArea expected[] = {
      frame::parent(frame::WholeGauge),
      frame::parent({0, 0, dial.background.width, dial.background.height}, dial.help_id),
      frame::end_parent(),
      frame::end_parent(),
      {frame::MouseAreaKind::EndOfList, {0, 0, 0, 0}, frame::Cursor::None, 0, 0, 0, nullptr, 0},
  };
  panel::test::expect_tooltip_areas(module->gauge().mouse_areas, expected);
}

// Over the whole gauge the host shows the dial's tooltip and the normal
// pointer; a click anywhere sends nothing.
inline void expect_tooltip_only(const DialExpectation& dial) {
  SCOPED_TRACE(dial.module);
  const auto module = open_module(dial);
  panel::Host host(std::make_unique<panel::NoSystems>());
  panel::GaugeInstance gauge(host, *module);
  gauge.install(7);
  EXPECT_EQ(gauge.service_log(), (std::vector<std::string>{"query", "install(7)", "initialize"}));
  const double w = dial.background.width, h = dial.background.height;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {w / 2, h / 2}, {w - 0.5, h - 0.5}, {w - 0.5, 0.0}}) {
    EXPECT_EQ(gauge.help_id_at(x, y), dial.help_id) << x << "," << y;
    EXPECT_EQ(gauge.cursor_at(x, y), frame::Cursor::None);
    gauge.press(x, y);
    gauge.release();
  }
  EXPECT_FALSE(panel::tooltip_text(dial.help_id).empty());
  const json r = probe(dial.module, {"click:1,1", "click:30,30", "hold:30,30,2", "update"});
  EXPECT_TRUE(r.at("key_events").empty());
  EXPECT_TRUE(r.at("lookups").empty()) << "the dials look nothing up";
  gauge.kill();
  EXPECT_EQ(gauge.service_log().back(), "kill");
}

// Every failure key the panel knows, alone: the keys of the dial's list zero
// the face and every needle (which then point at the angle of 0), the others
// change nothing; repaired, the needles show their values again. `actions`
// set the needles' variables to what shows as `shown`.
inline void expect_failure_keys(const DialExpectation& dial, const std::vector<std::string>& actions,
                                const std::vector<double>& shown) {
  SCOPED_TRACE(dial.module);
  const auto module = open_module(dial);
  const double zero_angle = panel::Calibration::wrap_deg(calibration_of(*module).angle_for(0));
  using namespace frame::failure_key;
  for (uint32_t key : {PitotIcing, FuelQuantitySensing, AirData, Adf, Com, FuelFlowSensing, NavDme, Transponder,
                       StaticBlocked, PowerLost, AnnunciatorPower}) {
    SCOPED_TRACE("failure key " + std::to_string(key));
    const bool listed = std::find(dial.zeroed_by.begin(), dial.zeroed_by.end(), key) != dial.zeroed_by.end();
    panel::ProbeSession s({.module = dial.module});
    for (const std::string& a : actions) s.run(a);
    s.run("dt:100");  // no turning-rate lag: each update shows where the needles settle
    s.run("update");
    s.run("fail:" + std::to_string(key));
    s.run("update");
    json r = s.json();
    for (int i = BackgroundEl; i < FirstNeedleEl + int(shown.size()); ++i) EXPECT_TRUE(element(r, i).at("drawn").get<bool>());
    for (size_t n = 0; n < shown.size(); ++n) {
      const int el = FirstNeedleEl + int(n);
      EXPECT_DOUBLE_EQ(value_of(r, el), listed ? 0.0 : shown[n]) << "needle " << n + 1;
      if (listed) {
        EXPECT_LT(angle_diff(angle_of(r, el), zero_angle), 1e-9);
      }
    }
    s.run("repair:" + std::to_string(key));
    s.run("update");
    r = s.json();
    for (size_t n = 0; n < shown.size(); ++n) EXPECT_DOUBLE_EQ(value_of(r, FirstNeedleEl + int(n)), shown[n]);
  }
}

// At once on the first update, then no faster than six degrees a second.
inline void expect_turning_rate(const DialExpectation& dial, double from, double to) {
  SCOPED_TRACE(dial.module);
  const auto module = open_module(dial);
  const panel::Calibration cal = calibration_of(*module);
  panel::ProbeSession s({.module = dial.module});
  for (const NeedleExpectation& n : dial.needles) s.run(set_action(int(n.token), from));
  s.run("update");
  const double start = angle_of(s.json(), FirstNeedleEl);
  const double shown_from = value_of(s.json(), FirstNeedleEl);
  EXPECT_LT(angle_diff(start, cal.angle_for(shown_from)), 1e-9) << "at its value at once";
  for (const NeedleExpectation& n : dial.needles) s.run(set_action(int(n.token), to));
  s.run("dt:0.5");
  s.run("update");
  const double turned = std::remainder(angle_of(s.json(), FirstNeedleEl) - start, 360.0);
  // Along the scale, towards the value now shown.
  const double direction = cal.angle_for(value_of(s.json(), FirstNeedleEl)) > cal.angle_for(shown_from) ? 1 : -1;
  EXPECT_NEAR(turned, 3 * direction, 1e-6);
  for (size_t n = 0; n < dial.needles.size(); ++n)
    EXPECT_NEAR(angle_of(s.json(), FirstNeedleEl + int(n)), angle_of(s.json(), FirstNeedleEl), 1e-9);
}

// Hostile values on every token the dial reads: the tokens are the needles',
// and every needle stays at a finite angle, with and without the dial's failures.
inline void expect_defined_under_hostile_values(const DialExpectation& dial) {
  std::vector<uint32_t> tokens;
  for (const NeedleExpectation& n : dial.needles) tokens.push_back(n.token);
  EXPECT_EQ(panel::test::expect_defined_under_hostile_values(dial.module, dial.zeroed_by), tokens);
}

// ---- The demonstration flight on the shipped layout.

// What the dial's needles show at a moment of the flight, each within [low, high].
struct FlightMoment {
  const char* what;
  double t_s;
  std::vector<std::pair<double, double>> needles;
};

// Flies the demonstration flight on the default layout, as the panel window
// does, and reads the dial where the layout places it.
inline void expect_flight_moments(const DialExpectation& dial, const std::vector<FlightMoment>& moments) {
  SCOPED_TRACE(dial.module);
  panel::PanelSession session(panel::test::shipped_demo_flight_panel());
  const panel::PanelView::Placed* placed = &panel::test::placed_gauge(session, dial.module);
  for (const FlightMoment& m : moments) {
    SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(m.t_s) + " s");
    session.run_until(m.t_s, panel::DefaultUpdateInterval_s);
    const auto& display = placed->gauge->display();
    ASSERT_EQ(m.needles.size(), dial.needles.size());
    for (size_t n = 0; n < m.needles.size(); ++n) {
      const double v = display.at(size_t(FirstNeedleEl - 1) + n).value;
      EXPECT_GE(v, m.needles[n].first) << "needle " << n + 1;
      EXPECT_LE(v, m.needles[n].second) << "needle " << n + 1;
    }
  }
}

// ---- Bitmaps.

using panel::test::red, panel::test::green, panel::test::blue;
inline bool is_white(uint32_t c) { return red(c) > 0xC0 && green(c) > 0xC0 && blue(c) > 0xC0; }
// White as the dial's small marks show at this size: a thin tick or a letter
// blends into its neighbours, so it is light and neutral rather than pure white.
inline bool is_light(uint32_t c) {
  return red(c) > 0x90 && green(c) > 0x90 && blue(c) > 0x90 && std::abs(red(c) - blue(c)) < 0x30;
}
inline bool is_green(uint32_t c) { return green(c) > 0x80 && green(c) > red(c) + 0x40 && green(c) > blue(c) + 0x40; }
inline bool is_red(uint32_t c) { return red(c) > 0xA0 && red(c) > green(c) + 0x60 && red(c) > blue(c) + 0x60; }
inline bool is_grey(uint32_t c) {
  return c != 0 && std::abs(red(c) - green(c)) < 0x10 && std::abs(green(c) - blue(c)) < 0x10 && red(c) < 0xC0;
}

// Whether a pixel that `wanted` accepts lies on the ray from the dial centre
// in the needle's direction for `value`, between radii r0 and r1, or at most
// `beside` pixels to either side of it.
template <typename Wanted>
bool on_ray(const panel::Bitmap& b, const panel::Calibration& cal, frame::Point centre, double value, double r0,
            double r1, Wanted wanted, double beside = 0) {
  const double a = cal.angle_for(value) * M_PI / 180.0;
  const double ux = std::sin(a), uy = -std::cos(a);
  for (double r = r0; r <= r1; r += 0.25)
    for (double side = -beside; side <= beside; side += 0.5) {
      // The dial's geometry is continuous: a point lies in the pixel below and right of it.
      const int x = int(std::floor(centre.x + r * ux - side * uy));
      const int y = int(std::floor(centre.y + r * uy + side * ux));
      if (x >= 0 && y >= 0 && x < b.width && y < b.height && wanted(b.at(x, y))) return true;
    }
  return false;
}

// What the face must show where the needle points for a value.
struct Mark {
  enum Kind { Tick, Numeral, GreenArc, RedMark, Nothing } kind;
  double value;
};

inline const char* kind_name(Mark::Kind k) {
  switch (k) {
    case Mark::Tick: return "tick";
    case Mark::Numeral: return "numeral";
    case Mark::GreenArc: return "green arc";
    case Mark::RedMark: return "red mark";
    case Mark::Nothing: return "no mark";
  }
  return "";
}

// Ticks stand on the rim (radii 27 to 30.5), numerals inside them (14 to 25;
// a numeral's middle may fall between its digits or in the hole of a 0, so
// its ink is looked for up to two pixels beside the ray), the green arc
// along the rim's outer part, and red marks reach past the ticks.
inline void expect_face_marks(const DialExpectation& dial, const std::vector<Mark>& marks) {
  SCOPED_TRACE(dial.module);
  const auto module = open_module(dial);
  const panel::Calibration cal = calibration_of(*module);
  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (const Mark& m : marks) {
    SCOPED_TRACE(std::string(kind_name(m.kind)) + " at " + std::to_string(m.value));
    switch (m.kind) {
      case Mark::Tick: EXPECT_TRUE(on_ray(face, cal, dial.centre, m.value, 27, 30.2, is_light)); break;
      case Mark::Numeral: EXPECT_TRUE(on_ray(face, cal, dial.centre, m.value, 14, 25, is_white, 2)); break;
      case Mark::GreenArc: EXPECT_TRUE(on_ray(face, cal, dial.centre, m.value, 28.5, 30.2, is_green)); break;
      case Mark::RedMark: EXPECT_TRUE(on_ray(face, cal, dial.centre, m.value, 30.6, 31.6, is_red)); break;
      case Mark::Nothing:
        EXPECT_FALSE(on_ray(face, cal, dial.centre, m.value, 26, 30.2, [](uint32_t c) {
          return is_light(c) || is_green(c) || is_red(c);
        }));
        break;
    }
  }
}

// Sizes and depths; the background all key colour; the face a disc with key
// corners; the needles' hub, pointer and letters where the pivot puts them.
inline void expect_bitmaps(const DialExpectation& dial) {
  SCOPED_TRACE(dial.module);
  const auto module = open_module(dial);
  EXPECT_EQ(module->bitmaps().size(), 2 + dial.needles.size());
  struct Row {
    int32_t id;
    int width, height;
  };
  std::vector<Row> rows = {{0x1000, dial.background.width, dial.background.height},
                           {0x1100, dial.face.width, dial.face.height}};
  for (size_t i = 0; i < dial.needles.size(); ++i) rows.push_back({int32_t(0x1101 + i), 38, 13});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const panel::Bitmap* b = module->bitmap(row.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, row.width);
    EXPECT_EQ(b->height, row.height);
    EXPECT_EQ(b->depth, 24);
  }

  for (uint32_t c : module->bitmap(0x1000)->pixels) ASSERT_EQ(c, 0u) << "the background draws nothing";

  const panel::Bitmap& face = *module->bitmap(0x1100);
  for (auto [x, y] : {std::pair{0, 0}, {face.width - 1, 0}, {0, face.height - 1}, {face.width - 1, face.height - 1},
                      {3, 3}, {face.width - 4, face.height - 5}})
    EXPECT_EQ(face.at(x, y), 0u) << "corner " << x << "," << y;
  // Inside the disc nothing is key: the face shows everywhere within its rim.
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x)
      if (std::hypot(x + 0.5 - dial.centre.x, y + 0.5 - dial.centre.y) < 31.5) {
        ASSERT_NE(face.at(x, y), 0u) << x << "," << y;
      }

  // The needles: grey hub round the pivot, a white pointer along the pivot's
  // line out to x 35, key above and below the pointer and past its tip.
  for (size_t i = 0; i < dial.needles.size(); ++i) {
    SCOPED_TRACE("needle " + std::to_string(0x1101 + i));
    const panel::Bitmap& n = *module->bitmap(int32_t(0x1101 + i));
    EXPECT_TRUE(is_grey(n.at(6, 6)) && is_grey(n.at(1, 6)) && is_grey(n.at(6, 1)) && is_grey(n.at(6, 11)));
    for (int x = 19; x <= 33; ++x)
      for (int y : {5, 6}) EXPECT_TRUE(is_white(n.at(x, y))) << x << "," << y;
    EXPECT_NE(n.at(34, 5), 0u);
    for (int x = 19; x < 38; ++x)
      for (int y : {0, 1, 2, 3, 9, 10, 11, 12}) EXPECT_EQ(n.at(x, y), 0u) << x << "," << y;
    for (int y = 0; y < 13; ++y) EXPECT_EQ(n.at(37, y), 0u);
  }
  if (dial.needles.size() == 2) {
    // L and R are one painting with a different letter on the pointer's root:
    // equal pixel for pixel outside x 13 to 19, white letters inside.
    const panel::Bitmap& l = *module->bitmap(0x1101);
    const panel::Bitmap& r = *module->bitmap(0x1102);
    int differ = 0, letter_l = 0, letter_r = 0;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 38; ++x) {
        if (x >= 13 && x <= 19) {
          differ += l.at(x, y) != r.at(x, y);
          letter_l += is_light(l.at(x, y)) && x < 18;
          letter_r += is_light(r.at(x, y)) && x < 18;
        } else {
          EXPECT_EQ(l.at(x, y), r.at(x, y)) << x << "," << y;
        }
      }
    EXPECT_GT(differ, 3);
    EXPECT_GE(letter_l, 4);
    EXPECT_GE(letter_r, 4);
  }
}

}  // namespace engine_dial::test
