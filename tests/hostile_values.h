// Hostile values on every token a gauge reads, for gauge tests: the tokens
// are taken from the module file itself (hostile_tokens.h), so a test names
// only the module. Every value must leave the gauge in a defined state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/aircraft/registry.h"
#include "host/probe/probe.h"
#include "tests/hostile_tokens.h"

namespace panel::test {

// Checks what the gauge shows now.
inline void expect_defined_display(ProbeSession& session, const std::string& context) {
  for (const std::string& problem : display_problems(session)) ADD_FAILURE() << context << ": " << problem;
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
