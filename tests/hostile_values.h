// Hostile values on every token a gauge reads, for gauge tests: the tokens
// are taken from the module file itself (its elements' bindings and the
// records its callbacks look up), so a test names only the module. Every
// value must leave the gauge in a defined state: needles at a finite angle in
// [0, 360), texts within their declared length, icons at a state they have or
// none, moving images at finite axis values.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/aircraft/registry.h"
#include "host/probe/probe.h"
#include "tests/gauge_bindings.h"

namespace panel::test {

inline const std::vector<double>& hostile_numbers() {
  static const std::vector<double> values = {
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
      std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
      1e300, -1e300, 4294967296.0, 2147483648.0, -2147483649.0, 65536.5, -1, -0.5, 0, 1e-9};
  return values;
}

inline const std::vector<uint32_t>& hostile_raw_values() {
  static const std::vector<uint32_t> values = {0, 0xFFFFFFFFu, 0xAAAAAAAAu, 0x55555555u, 0x80000000u, 0x7FFFFFFFu,
                                               0x0000FFFFu, 0x99999999u, 0xFEDCBA98u, 0x12345678u};
  return values;
}

// Checks what the gauge shows now.
inline void expect_defined_display(ProbeSession& session, const std::string& context) {
  for (const ElementDisplay& d : session.gauge().display()) {
    SCOPED_TRACE(context + ", element " + std::to_string(d.index));
    auto* e = session.module().elements()[size_t(d.index - 1)].element;
    switch (d.kind) {
      case frame::ElementKind::Needle:
        EXPECT_TRUE(std::isfinite(d.angle_deg));
        EXPECT_GE(d.angle_deg, 0.0);
        EXPECT_LT(d.angle_deg, 360.0);
        break;
      case frame::ElementKind::String:
        EXPECT_LE(d.text.size(), reinterpret_cast<frame::StringElement*>(e)->max_chars);
        break;
      case frame::ElementKind::Icon:
        if (d.state) {
          EXPECT_GE(*d.state, 0);
          EXPECT_LT(uint32_t(*d.state), reinterpret_cast<frame::IconElement*>(e)->state_count);
        }
        break;
      case frame::ElementKind::MovingImage:
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
        break;
      default: break;
    }
  }
}

// Sets every token the gauge reads to each hostile value in turn (all tokens
// at once, and each token alone with the others at 0), with and without the
// failures given, and checks the display after a few updates. Returns the
// tokens it covered, so that a test can check the list is what it expects.
inline std::vector<uint32_t> expect_defined_under_hostile_values(const std::string& module,
                                                                 const std::vector<uint32_t>& failure_keys = {}) {
  ProbeSession session({.module = module});
  session.run("update");
  const std::vector<uint32_t> tokens = tokens_read(session);
  auto set = [&](uint32_t token, size_t i) {
    HostState& state = session.host().state();
    const VariableInfo* info = find_variable(token);
    if (info && info->type == VarType::Integer) {
      state.variables.set_raw(token, hostile_raw_values()[i % hostile_raw_values().size()]);
    } else {
      state.variables.set(token, hostile_numbers()[i % hostile_numbers().size()]);
    }
  };
  const size_t rounds = std::max(hostile_numbers().size(), hostile_raw_values().size());
  for (size_t i = 0; i < rounds; ++i) {
    for (uint32_t token : tokens) set(token, i);
    session.run("update:3");
    expect_defined_display(session, module + ": all tokens at hostile value " + std::to_string(i));
    for (uint32_t key : failure_keys) session.run("fail:" + std::to_string(key));
    session.run("update:2");
    expect_defined_display(session, module + ": with failures, hostile value " + std::to_string(i));
    for (uint32_t key : failure_keys) session.run("repair:" + std::to_string(key));
  }
  for (uint32_t token : tokens) {
    for (size_t i = 0; i < rounds; ++i) {
      for (uint32_t other : tokens) session.host().state().variables.set_raw(other, 0);
      set(token, i);
      session.run("update:2");
      expect_defined_display(session, module + ": token " + std::to_string(token) + " alone at hostile value " +
                                          std::to_string(i));
    }
  }
  return tokens;
}

}  // namespace panel::test
