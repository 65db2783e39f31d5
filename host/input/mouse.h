// Mouse areas resolved to boxes in gauge pixels, and the hit test that
// decides which area the pointer is over.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/mouse.h"

namespace panel {

// Repeat while held: the first repeat after this delay, then at this interval.
inline constexpr double RepeatDelay_s = 0.4;
inline constexpr double RepeatInterval_s = 0.1;

struct ResolvedArea {
  int entry;   // 1-based position in the module's list
  int parent;  // index into the resolved areas, -1 for an outer parent
  bool child;
  double x, y, width, height;  // gauge pixels
  frame::Cursor cursor;
  uint32_t help_id;
  uint32_t mouse_flags;
  uint32_t key_event;
  frame::MouseFunction function;
  std::vector<int> inner;  // areas declared inside this one, in order

  bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool repeats() const { return (mouse_flags & frame::MouseFlags::Repeat) != 0; }
};

class MouseRouter {
 public:
  // Resolves a checked list. Boxes are in pixels of a background of
  // `declared` size and are scaled to a gauge shown at `shown` size; an empty
  // box stands for the whole of the area around it.
  void set_list(const frame::MouseArea* list, frame::Size declared, frame::Size shown);
  // Takes areas resolved elsewhere (by a gauge's worker process), as `areas()`
  // gave them. Areas that do not fit together (a parent after its area, an
  // inner index out of range or of another area's child) are mended so that
  // no walk loops or leaves the list.
  void set_areas(std::vector<ResolvedArea> areas);
  void clear() { areas_.clear(); roots_.clear(); }
  bool empty() const { return areas_.empty(); }
  const std::vector<ResolvedArea>& areas() const { return areas_; }

  // The innermost area under the point; among overlapping siblings the first
  // declared. -1 when the point is over no area.
  int area_at(double x, double y) const;
  // The innermost child under the point that takes a left click, or -1.
  int clickable_at(double x, double y) const;
  // What the pointer shows over the point: the innermost help id and cursor
  // on the way from the outer parent to the innermost area.
  uint32_t help_id_at(double x, double y) const;
  frame::Cursor cursor_at(double x, double y) const;

 private:
  std::vector<ResolvedArea> areas_;
  std::vector<int> roots_;
};

}  // namespace panel
