// What a hostile-value run needs to know about a gauge, found from its module
// file alone: the tokens it reads (its elements' bindings and the records its
// callbacks look up), the failure keys its elements list, and the checks of
// what it shows. Shared by the gauge tests (hostile_values.h) and the
// hostile-values driver (soak/hostile_values_driver.cpp), so both cover the
// same tokens and hold a gauge to the same rules: needles at a finite angle in
// [0, 360), texts within their declared length, icons at a state they have or
// none, moving images at finite axis values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/probe/probe.h"

namespace panel::test {

// Adds `token` to `tokens` unless it is 0 or already there.
inline void add_token(std::vector<uint32_t>& tokens, uint32_t token) {
  if (token == 0) return;
  for (uint32_t t : tokens)
    if (t == token) return;
  tokens.push_back(token);
}

// The tokens the gauge's elements bind, in tree order.
inline std::vector<uint32_t> tokens_bound(const ModuleFile& module) {
  std::vector<uint32_t> tokens;
  for (const ElementInfo& info : module.elements()) {
    frame::ElementHeader* e = info.element;
    switch (e->kind) {
      case frame::ElementKind::Needle: add_token(tokens, reinterpret_cast<frame::NeedleElement*>(e)->variable.token); break;
      case frame::ElementKind::Icon: add_token(tokens, reinterpret_cast<frame::IconElement*>(e)->variable.token); break;
      case frame::ElementKind::String:
        for (const frame::ModuleVar& v : reinterpret_cast<frame::StringElement*>(e)->variables) add_token(tokens, v.token);
        break;
      case frame::ElementKind::MovingImage: {
        auto* m = reinterpret_cast<frame::MovingImageElement*>(e);
        add_token(tokens, m->x.variable.token);
        add_token(tokens, m->y.variable.token);
        break;
      }
      default: break;
    }
  }
  return tokens;
}

// The tokens the gauge's elements bind, in tree order, then those its
// callbacks looked up during the session's last update.
inline std::vector<uint32_t> tokens_read(ProbeSession& session) {
  std::vector<uint32_t> tokens = tokens_bound(session.module());
  for (uint32_t token : session.gauge().lookups()) add_token(tokens, token);
  return tokens;
}

// The failure keys the gauge's elements list, in tree order.
inline std::vector<uint32_t> failure_keys_listed(const ModuleFile& module) {
  std::vector<uint32_t> keys;
  for (const ElementInfo& info : module.elements())
    if (const frame::FailureRecord* f = info.element->failure_list)
      for (; f->key != 0; ++f) add_token(keys, f->key);
  return keys;
}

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

// What is wrong with what the gauge shows now, one line per element at
// fault ("element 3 (needle): angle nan"); empty when all is defined.
inline std::vector<std::string> display_problems(ProbeSession& session) {
  std::vector<std::string> problems;
  for (const ElementDisplay& d : session.gauge().display()) {
    auto* e = session.module().elements()[size_t(d.index - 1)].element;
    const std::string at = "element " + std::to_string(d.index);
    switch (d.kind) {
      case frame::ElementKind::Needle:
        if (!(std::isfinite(d.angle_deg) && d.angle_deg >= 0.0 && d.angle_deg < 360.0))
          problems.push_back(at + " (needle): angle " + std::to_string(d.angle_deg) + " outside [0, 360)");
        break;
      case frame::ElementKind::String: {
        const uint32_t max_chars = reinterpret_cast<frame::StringElement*>(e)->max_chars;
        if (d.text.size() > max_chars)
          problems.push_back(at + " (string): text of " + std::to_string(d.text.size()) + " characters, declared " +
                             std::to_string(max_chars));
        break;
      }
      case frame::ElementKind::Icon:
        if (d.state && (*d.state < 0 || uint32_t(*d.state) >= reinterpret_cast<frame::IconElement*>(e)->state_count))
          problems.push_back(at + " (icon): state " + std::to_string(*d.state) + " of " +
                             std::to_string(reinterpret_cast<frame::IconElement*>(e)->state_count));
        break;
      case frame::ElementKind::MovingImage:
        if (!(std::isfinite(d.x) && std::isfinite(d.y)))
          problems.push_back(at + " (moving): axis values " + std::to_string(d.x) + ", " + std::to_string(d.y));
        break;
      default: break;
    }
  }
  return problems;
}

}  // namespace panel::test
