// How an element reacts to the host's failure states.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace frame {

enum class FailureAction : uint32_t {
  None = 0,    // the key is listed without effect
  Freeze = 1,  // the element keeps showing its last value
  Zero = 2,    // the element shows the value 0
  NoDraw = 3,  // the element is not drawn
};

struct FailureRecord {
  uint32_t key{};          // module: host failure key; 0 ends the list
  FailureAction action{};  // module: what the element does while the key is active
  uint32_t reserved{};     // always 0
};
static_assert(sizeof(FailureRecord) == 12 && offsetof(FailureRecord, key) == 0 && offsetof(FailureRecord, action) == 4 &&
              offsetof(FailureRecord, reserved) == 8);

struct FailureEntry {
  uint32_t key{};
  FailureAction action{};
};

// A failure list ended by its key-0 record:
//   failures({{20, FailureAction::NoDraw}, {21, FailureAction::NoDraw}})
template <size_t N>
constexpr std::array<FailureRecord, N + 1> failures(const FailureEntry (&entries)[N]) {
  std::array<FailureRecord, N + 1> list{};
  for (size_t i = 0; i < N; ++i) list[i] = {entries[i].key, entries[i].action, 0};
  list[N] = {0, FailureAction::None, 0};
  return list;
}

// A list that holds only the end record: declares no failure behaviour.
constexpr std::array<FailureRecord, 1> no_failures() { return {FailureRecord{0, FailureAction::None, 0}}; }

}  // namespace frame
