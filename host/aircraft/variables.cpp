/*
 * Keeps one slot per token, whose type decides which of two fields, the double or the 32-bit
 * number, is written and read. Writers create a missing slot, as a number; readers look up without
 * inserting and take a missing token for the number 0.
 */
#include "variables.h"

#include "frame/truncate.h"

namespace panel {

// Changes the type alone: a value set under the old type stays in its own field and is no longer
// read, so declare before setting.
void VariableStore::declare(uint32_t token, VarType type) { slots_[token].type = type; }

VarType VariableStore::type_of(uint32_t token) const {
  auto it = slots_.find(token);
  return it == slots_.end() ? VarType::Number : it->second.type;
}

void VariableStore::set(uint32_t token, double value) {
  Slot& s = slots_[token];
  if (s.type == VarType::Integer) {
    // The whole number's low 32 bits, however large or negative it is.
    s.raw = frame::low_32_bits(value);
  } else {
    s.number = value;
  }
}

void VariableStore::set_raw(uint32_t token, uint32_t raw) {
  Slot& s = slots_[token];
  if (s.type == VarType::Integer) s.raw = raw;
  else s.number = double(raw);
}

double VariableStore::number(uint32_t token) const {
  auto it = slots_.find(token);
  if (it == slots_.end()) return 0.0;
  return it->second.type == VarType::Integer ? double(it->second.raw) : it->second.number;
}

uint32_t VariableStore::raw(uint32_t token) const {
  auto it = slots_.find(token);
  if (it == slots_.end()) return 0;
  if (it->second.type == VarType::Integer) return it->second.raw;
  return frame::low_32_bits(it->second.number);
}

void VariableStore::fetch(frame::ModuleVar& var) const {
  // Must come first, or the previous value would be the new one.
  var.previous = var.value;
  auto it = slots_.find(var.token);
  if (it != slots_.end() && it->second.type == VarType::Integer) {
    var.host_type = frame::VarType::Integer;
    // Only the first four bytes carry the value; the host leaves the rest alone.
    var.value.integer = it->second.raw;
  } else {
    var.host_type = frame::VarType::Number;
    var.value.number = it == slots_.end() ? 0.0 : it->second.number;
  }
}

}  // namespace panel
