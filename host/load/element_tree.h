// The walk of a module's element tree from its root: every element once,
// in tree order (an element before its children, children in list order),
// each record checked before it is read and each child list before it is
// followed.
#pragma once

#include <string>
#include <vector>

#include "frame/element.h"
#include "host/load/element_checks.h"
#include "host/load/element_description.h"

namespace panel {

// One element of a module's tree, in tree order.
struct ElementInfo {
  frame::ElementHeader* element;
  int index;   // 1-based tree-order number
  int parent;  // index of the parent; 0 for the root
};

// Walks the tree below `root`, adding each element reached to `elements`
// and its description to `descriptions`, and every problem to `out`. A
// problem that leaves the rest of the tree unsafe to walk ends the walk.
void walk_element_tree(const ModuleContents& module, frame::ElementHeader* root, std::vector<ElementInfo>& elements,
                       std::vector<ElementDescription>& descriptions, std::vector<std::string>& out);

// Names each list overrun the walk (and the mouse list's check) found,
// by what it runs into (an element by its number, another object by its
// name, or nothing): among the findings when a terminator stood there by
// luck, among `problems` otherwise.
void tell_overruns(const ModuleContents& module, const std::vector<ElementInfo>& elements, std::vector<std::string>& problems);

}  // namespace panel
