// The mouse areas of a panel of buttons and knobs, checked from one table of
// cases per gauge: a click at a point sends the area's event once (or
// nothing where no area takes clicks), and a held press repeats only the
// areas that step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/probe/probe.h"
#include "tests/gauge_report.h"
#include "tests/test_names.h"

namespace panel::test {

struct ClickAreaCase {
  const char* what;
  double x, y;    // gauge pixels inside the area
  uint32_t event;  // 0: no event
  bool repeats;    // acts again while held
};
inline void PrintTo(const ClickAreaCase& c, std::ostream* os) { *os << c.what; }
inline std::string click_area_name(const testing::TestParamInfo<ClickAreaCase>& info) {
  return test_name(info.param.what);
}

inline std::string at(const char* action, const ClickAreaCase& c) {
  return std::string(action) + ":" + std::to_string(c.x) + "," + std::to_string(c.y);
}

inline void expect_click_sends_its_event_once(const std::string& module, const ClickAreaCase& c) {
  const json r = run_probe({.module = module, .actions = {at("click", c)}});
  EXPECT_EQ(event_ids(r), c.event ? std::vector<uint32_t>{c.event} : std::vector<uint32_t>{}) << c.what;
}

// Held for 1.5 s after `before`: a stepping area sends its event again and
// again, any other area once, a place without an area nothing.
inline void expect_hold_repeats_only_stepping_areas(const std::string& module, const ClickAreaCase& c,
                                                    std::vector<std::string> before = {}) {
  before.push_back(at("hold", c) + ",1.5");
  const std::vector<uint32_t> sent = event_ids(run_probe({.module = module, .actions = before}));
  if (c.event == 0) {
    EXPECT_TRUE(sent.empty()) << c.what;
    return;
  }
  for (uint32_t id : sent) EXPECT_EQ(id, c.event) << c.what;
  if (c.repeats) EXPECT_GT(sent.size(), 5u) << c.what;
  else EXPECT_EQ(sent.size(), 1u) << c.what;
}

}  // namespace panel::test
