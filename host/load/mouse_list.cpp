/*
 * Walks a module's mouse area list from the first entry and collects what is wrong as text. An
 * entry's fields are used only after its place in memory has been checked, and `depth` counts the
 * parents still open. Problems that leave the list readable are gathered and the walk goes on; the
 * others end it.
 */
#include "mouse_list.h"

#include "host/load/declaration_limits.h"

namespace panel {

namespace {

bool known_kind(frame::MouseAreaKind kind) {
  const auto k = int32_t(kind);
  // Takes EndOfList and EndOfParent to be the lowest and highest kinds.
  return k >= int32_t(frame::MouseAreaKind::EndOfList) && k <= int32_t(frame::MouseAreaKind::EndOfParent);
}

}  // namespace

std::vector<std::string> check_mouse_list(const ModuleSegments& image, const frame::MouseArea* list,
                                          const ModuleContents* contents) {
  std::vector<std::string> out;
  int depth = 0;
  for (size_t i = 0; i < declaration_limits::MaxMouseAreas; ++i) {
    const std::string where = "mouse area " + std::to_string(i + 1);
    if (contents && contents->past_its_object(list, nth(list, i))) {
      // The readable test must come first, as it guards the read of `kind`. An end marker found
      // past the object still closes the list, so only the depth is left to check.
      const bool ended = image.readable(nth(list, i), sizeof(frame::MouseArea), alignof(frame::MouseArea)) &&
                         list[i].kind == frame::MouseAreaKind::EndOfList;
      contents->overruns.push_back({"the mouse area list", reinterpret_cast<uintptr_t>(nth(list, i)), ended});
      if (!ended) return out;
      if (depth != 0) out.push_back("the mouse area list ends inside a parent");
      return out;
    }
    if (!image.readable(nth(list, i), sizeof(frame::MouseArea), alignof(frame::MouseArea))) {
      out.push_back(where + " lies outside the module");
      return out;
    }
    const frame::MouseArea& a = list[i];
    if (!known_kind(a.kind)) {
      out.push_back(where + " has unknown kind " + std::to_string(int(a.kind)));
      return out;
    }
    switch (a.kind) {
      case frame::MouseAreaKind::EndOfList:
        if (depth != 0) out.push_back("the mouse area list ends inside a parent");
        return out;
      case frame::MouseAreaKind::Parent:
        // Only the first entry may open a parent at depth 0: Parent, EndOfParent, Parent is
        // reported at mouse area 3.
        if (i > 0 && depth == 0) out.push_back(where + ": a parent after the outer parent has ended");
        ++depth;
        break;
      case frame::MouseAreaKind::EndOfParent:
        // Returning here keeps `depth` from going below zero.
        if (depth == 0) {
          out.push_back(where + ": an end of parent without its parent");
          return out;
        }
        --depth;
        break;
      case frame::MouseAreaKind::Child:
        if (depth == 0) out.push_back(where + ": a child outside every parent");
        // A child without a function is allowed.
        if (a.function != nullptr && !image.executable(reinterpret_cast<const void*>(a.function)))
          out.push_back(where + ": its mouse function is not code of the module");
        break;
    }
    if (a.box.width < 0 || a.box.height < 0) out.push_back(where + " has a box of negative size");
  }
  out.push_back("the mouse area list is not ended");
  return out;
}

}  // namespace panel
