// The check of a mouse area list a module declares or hands to the host:
// its grammar (an outer parent, groups of a parent, its children and its
// end, the end of the list), each entry read only once it is known to lie
// in the module.
#pragma once

#include <string>
#include <vector>

#include "frame/mouse.h"
#include "host/load/element_checks.h"
#include "host/load/module_segments.h"

namespace panel {

// The problems found; the list is safe to walk when none are.
// With the module's contents (the list its gauge header declares), a list
// read past its object is told among the module's overruns.
std::vector<std::string> check_mouse_list(const ModuleSegments& image, const frame::MouseArea* list,
                                          const ModuleContents* contents = nullptr);

}  // namespace panel
