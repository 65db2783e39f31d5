// The host's aircraft variables, by token. Most tokens hold a 64-bit float;
// the radio tokens hold an unsigned 32-bit binary-coded-decimal number.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "frame/module_var.h"

namespace panel {

enum class VarType { Number, Integer };

class VariableStore {
 public:
  // Declares a token's type; tokens never declared are numbers.
  void declare(uint32_t token, VarType type);
  VarType type_of(uint32_t token) const;

  // Sets a number token, or an integer token from a number (its whole
  // number's low 32 bits; NaN and the infinities give 0).
  void set(uint32_t token, double value);
  // Sets the raw 32-bit value of an integer-typed token (or a number token to that value).
  void set_raw(uint32_t token, uint32_t raw);

  // The value as a number: integer tokens give their 32-bit value. Unknown tokens read 0.
  double number(uint32_t token) const;
  uint32_t raw(uint32_t token) const;

  // Fills a module's record in the token's own type.
  void fetch(frame::ModuleVar& var) const;

  // Every token that has been declared or set.
  template <typename F>
  void for_each(F&& f) const {
    for (auto& [token, slot] : slots_) f(token, slot.type, slot.type == VarType::Integer ? double(slot.raw) : slot.number);
  }
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    VarType type = VarType::Number;
    double number = 0;
    uint32_t raw = 0;
  };
  std::unordered_map<uint32_t, Slot> slots_;
};

}  // namespace panel
