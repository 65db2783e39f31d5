// The binding of one host variable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

// The value field of a ModuleVar. Most tokens deliver a 64-bit float; the
// integer-typed tokens (binary-coded-decimal radio values) deliver an unsigned
// 32-bit number in the first four bytes and leave the other four undefined.
union ModuleVarValue {
  double number;
  uint32_t integer;
  unsigned char bytes[8];
};
static_assert(sizeof(ModuleVarValue) == 8);

// The host's type of a token, written into ModuleVar::host_type on fetch.
enum class VarType : uint32_t {
  Unfetched = 0,  // the host has not fetched this record yet
  Number = 1,     // 64-bit float in value.number
  Integer = 2,    // unsigned 32-bit in the first four bytes of value
};

struct ModuleVar {
  uint32_t token{};           // module: the host variable token; 0 = not bound
  void* host_pointer{};       // host-owned: the host's entry for the token; declared null
  VarType host_type{};        // host-owned: how the value field is filled; declared Unfetched
  ModuleVarValue value{};     // host-written: the token's value at the last fetch
  ModuleVarValue previous{};  // host-written: the value before the last fetch
};
static_assert(offsetof(ModuleVar, token) == 0);
static_assert(offsetof(ModuleVar, host_pointer) == 8 && offsetof(ModuleVar, host_type) == 16 &&
              offsetof(ModuleVar, value) == 24 && offsetof(ModuleVar, previous) == 32 && sizeof(ModuleVar) == 40);

// A free-standing record for a module's own look-ups.
constexpr ModuleVar bind(uint32_t token) { return ModuleVar{.token = token}; }

}  // namespace frame
