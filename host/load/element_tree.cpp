/*
 * Walks the element tree depth first with its own stack and numbers the elements as they are taken
 * from it. A record passes the address, repeat, count, kind and size tests before it is checked in
 * detail, stored and followed to its children. Elements and descriptions grow together, so both
 * hold an element at the same position. Overruns are named in a second step, after the walk,
 * because an element's number may not be known when a list is found to run into it.
 */
#include "element_tree.h"

#include <set>

#include "host/load/declaration_limits.h"

namespace panel {

namespace {

constexpr size_t MaxChildren = 1024;
using declaration_limits::MaxElements;

}  // namespace

void walk_element_tree(const ModuleContents& module, frame::ElementHeader* root, std::vector<ElementInfo>& elements,
                       std::vector<ElementDescription>& descriptions, std::vector<std::string>& out) {
  struct Pending {
    frame::ElementHeader* element;
    int parent;
  };
  std::vector<Pending> stack{{root, 0}};
  std::set<const frame::ElementHeader*> seen;
  while (!stack.empty()) {
    auto [e, parent] = stack.back();
    stack.pop_back();
    // The number comes from the size of the output list, so that list must be empty at the start:
    // index 1 is treated as the root.
    const int index = int(elements.size()) + 1;
    const std::string where = index == 1 ? "the root element" : "element " + std::to_string(index);
    if (e == nullptr && index == 1) {
      out.push_back("the gauge has no root element");
      return;
    }
    // Only the header can be tested at first, since its kind has to be read before the size of the
    // whole record is known.
    if (!module.image.writable(e, sizeof(frame::ElementHeader), alignof(frame::ElementHeader))) {
      out.push_back(where + " lies outside the module's writable data");
      return;
    }
    // Without this a cycle would be walked until the element limit, and a shared child would get
    // two numbers.
    if (!seen.insert(e).second) {
      out.push_back(where + " appears twice in the element tree");
      return;
    }
    if (elements.size() >= MaxElements) {
      out.push_back("more than " + std::to_string(MaxElements) + " elements");
      return;
    }
    size_t align = 1;
    const size_t record = element_record_size(e->kind, align);
    if (record == 0) {
      out.push_back(where + " has unknown kind " + std::to_string(int(e->kind)));
      return;
    }
    if (!module.image.writable(e, record, align)) {
      out.push_back(where + " lies outside the module's writable data");
      return;
    }
    if (index == 1 && e->kind != frame::ElementKind::StaticImage) out.push_back("the root element is not a static image");
    // Problems reported here do not stop the walk: the element is still stored, so later ones keep
    // their numbers.
    check_element(module, e, index, where, out);
    elements.push_back({e, index, parent});
    descriptions.push_back(describe_element(*e, index, parent));
    if (e->children) {
      std::vector<frame::ElementHeader*> kids;
      size_t i = 0;
      for (; i <= MaxChildren; ++i) {
        if (module.past_its_object(e->children, nth(e->children, i))) {
          const bool ended = module.image.readable(nth(e->children, i), sizeof(void*), alignof(void*)) &&
                             e->children[i] == nullptr;
          module.overruns.push_back({"the child list of " + element_name(index),
                                     reinterpret_cast<uintptr_t>(nth(e->children, i)), ended});
          // Only the list ends here: the children gathered before the overrun are still walked.
          break;
        }
        if (!module.image.readable(nth(e->children, i), sizeof(void*), alignof(void*))) {
          out.push_back(where + ": its child list lies outside the module");
          return;
        }
        if (e->children[i] == nullptr) break;
        kids.push_back(e->children[i]);
      }
      if (i > MaxChildren) {
        out.push_back(where + ": its child list is not ended");
        return;
      }
      // Pushed in reverse so that the first child is taken first. If the root has children A and
      // B, and A has a child C, the numbers are root 1, A 2, C 3, B 4.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, index});
    }
  }
}

void tell_overruns(const ModuleContents& module, const std::vector<ElementInfo>& elements, std::vector<std::string>& problems) {
  for (const ListOverrun& overrun : module.overruns) {
    std::string into = "it runs past its end";
    if (const DataSymbols::Symbol* object = module.symbols.holding(overrun.at)) {
      // The object's name stands unless an element record begins exactly where the object does, in
      // which case its number replaces the name.
      into = "it runs into " + object->name;
      for (const ElementInfo& info : elements)
        if (reinterpret_cast<uintptr_t>(info.element) == object->begin) into = "it runs into " + element_name(info.index);
    }
    (overrun.ended_there ? module.findings : problems).push_back(overrun.list + " is not ended: " + into);
  }
}

}  // namespace panel
