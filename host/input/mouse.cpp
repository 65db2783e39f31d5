#include "mouse.h"

#include <vector>

namespace panel {

void MouseRouter::set_list(const frame::MouseArea* list, frame::Size declared, frame::Size shown) {
  clear();
  if (!list) return;
  const double sx = declared.width > 0 ? double(shown.width) / declared.width : 1.0;
  const double sy = declared.height > 0 ? double(shown.height) / declared.height : 1.0;
  std::vector<int> open;
  for (int i = 0; list[i].kind != frame::MouseAreaKind::EndOfList; ++i) {
    const frame::MouseArea& a = list[i];
    if (a.kind == frame::MouseAreaKind::EndOfParent) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    const int parent = open.empty() ? -1 : open.back();
    double px = 0, py = 0, pw = shown.width, ph = shown.height;
    if (parent >= 0) {
      const ResolvedArea& p = areas_[size_t(parent)];
      px = p.x, py = p.y, pw = p.width, ph = p.height;
    }
    ResolvedArea r{};
    r.entry = i + 1;
    r.parent = parent;
    r.child = a.kind == frame::MouseAreaKind::Child;
    if (a.box.width == 0 && a.box.height == 0) {
      r.x = px, r.y = py, r.width = pw, r.height = ph;
    } else {
      // A parent's box is measured from the gauge's top-left, a child's from its parent's box.
      const bool relative = r.child;
      r.x = (relative ? px : 0) + a.box.x * sx;
      r.y = (relative ? py : 0) + a.box.y * sy;
      r.width = a.box.width * sx;
      r.height = a.box.height * sy;
    }
    r.cursor = a.cursor;
    r.help_id = a.help_id;
    r.mouse_flags = a.mouse_flags;
    r.key_event = a.key_event;
    r.function = a.function;
    const int index = int(areas_.size());
    areas_.push_back(r);
    if (parent >= 0) areas_[size_t(parent)].inner.push_back(index);
    else roots_.push_back(index);
    if (a.kind == frame::MouseAreaKind::Parent) open.push_back(index);
  }
}

void MouseRouter::set_areas(std::vector<ResolvedArea> areas) {
  areas_ = std::move(areas);
  roots_.clear();
  // Whatever the areas say, the walks end and stay in range: a parent comes
  // before its area (the walk up goes to ever smaller indices), an inner area
  // after it and names it as its parent (the walk down goes to ever larger
  // ones). An area that breaks this is taken as an outer one, an inner
  // index that does as none.
  const int n = int(areas_.size());
  for (int i = 0; i < n; ++i) {
    ResolvedArea& a = areas_[size_t(i)];
    if (a.parent < -1 || a.parent >= i) a.parent = -1;
  }
  for (int i = 0; i < n; ++i) {
    ResolvedArea& a = areas_[size_t(i)];
    int previous = i;
    std::erase_if(a.inner, [&](int j) {
      if (j <= previous || j >= n || areas_[size_t(j)].parent != i) return true;
      previous = j;
      return false;
    });
    if (a.parent < 0) roots_.push_back(i);
  }
}

int MouseRouter::area_at(double x, double y) const {
  int found = -1;
  const std::vector<int>* level = &roots_;
  for (;;) {
    int next = -1;
    for (int i : *level)
      if (areas_[size_t(i)].contains(x, y)) {
        next = i;
        break;
      }
    if (next < 0) return found;
    found = next;
    level = &areas_[size_t(next)].inner;
  }
}

int MouseRouter::clickable_at(double x, double y) const {
  int i = area_at(x, y);
  if (i < 0) return -1;
  const ResolvedArea& a = areas_[size_t(i)];
  return a.child && (a.mouse_flags & frame::MouseFlags::LeftSingle) ? i : -1;
}

uint32_t MouseRouter::help_id_at(double x, double y) const {
  for (int i = area_at(x, y); i >= 0; i = areas_[size_t(i)].parent)
    if (areas_[size_t(i)].help_id != 0) return areas_[size_t(i)].help_id;
  return 0;
}

frame::Cursor MouseRouter::cursor_at(double x, double y) const {
  for (int i = area_at(x, y); i >= 0; i = areas_[size_t(i)].parent)
    if (areas_[size_t(i)].cursor != frame::Cursor::None) return areas_[size_t(i)].cursor;
  return frame::Cursor::None;
}

}  // namespace panel
