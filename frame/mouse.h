// Mouse areas: which rectangles of a gauge show a tooltip and a cursor, and
// what a click there does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry.h"

namespace frame {

enum class MouseAreaKind : int32_t {
  EndOfList = 0,
  Parent = 1,
  Child = 2,
  EndOfParent = 3,
};

enum class Cursor : int32_t {
  None = -1,  // the host's normal pointer
  UpArrow = 1,
  DownArrow = 2,
  Hand = 5,
};

namespace MouseFlags {
inline constexpr uint32_t LeftSingle = 0x20000000;  // a left button press
inline constexpr uint32_t Repeat = 0x00200000;      // acts again while the button is held
inline constexpr uint32_t LeftClick = LeftSingle;
inline constexpr uint32_t LeftClickRepeat = LeftSingle | Repeat;  // 0x20200000
}  // namespace MouseFlags

// Called by the host on a click in its child area. The point is in gauge
// pixels; neither argument is needed by the functions of this panel.
using MouseFunction = int32_t (*)(Point* click, uint32_t mouse_flags);

struct MouseArea {
  MouseAreaKind kind{};      // module: entry kind
  Box box{};                 // module: a parent's from the gauge's top-left, a child's from its parent's box
  Cursor cursor{};           // module
  uint32_t help_id{};        // module: the host's tooltip text number, or 0
  uint32_t mouse_flags{};    // module: 0 on parents; MouseFlags on children
  uint32_t key_event{};      // module: the key event a click sends, or 0
  MouseFunction function{};  // module: the handler a click calls, or null
  uintptr_t host_data{};     // always 0
};
static_assert(sizeof(MouseArea) == 56);
static_assert(offsetof(MouseArea, kind) == 0 && offsetof(MouseArea, box) == 4 && offsetof(MouseArea, cursor) == 20 &&
              offsetof(MouseArea, help_id) == 24 && offsetof(MouseArea, mouse_flags) == 28 &&
              offsetof(MouseArea, key_event) == 32 && offsetof(MouseArea, function) == 40 &&
              offsetof(MouseArea, host_data) == 48);

// The entries of a list, written in the order the gauge declares them.
constexpr MouseArea parent(Box box, uint32_t help_id = 0, Cursor cursor = Cursor::None) {
  return {MouseAreaKind::Parent, box, cursor, help_id, 0, 0, nullptr, 0};
}
constexpr MouseArea child(Box box, Cursor cursor, uint32_t mouse_flags, uint32_t key_event) {
  return {MouseAreaKind::Child, box, cursor, 0, mouse_flags, key_event, nullptr, 0};
}
constexpr MouseArea child(Box box, Cursor cursor, uint32_t mouse_flags, MouseFunction function) {
  return {MouseAreaKind::Child, box, cursor, 0, mouse_flags, 0, function, 0};
}
constexpr MouseArea end_parent() { return {MouseAreaKind::EndOfParent, {0, 0, 0, 0}, Cursor::None, 0, 0, 0, nullptr, 0}; }

// The whole gauge, the outer parent of every list.
inline constexpr Box WholeGauge{0, 0, 0, 0};

// A list ended by its end-of-list entry.
template <size_t N>
constexpr std::array<MouseArea, N + 1> mouse_areas(const MouseArea (&entries)[N]) {
  std::array<MouseArea, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i] = entries[i];
  out[N] = {MouseAreaKind::EndOfList, {0, 0, 0, 0}, Cursor::None, 0, 0, 0, nullptr, 0};
  return out;
}

}  // namespace frame
