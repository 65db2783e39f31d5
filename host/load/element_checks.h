// The checks of one element record of a module's tree, by its kind: the
// record lies in the module's writable data, its callbacks are code of the
// module, the bitmaps it names are carried with consistent sizes, its
// counts and lists lie within their bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frame/element.h"
#include "host/load/module_record.h"
#include "host/load/module_segments.h"

namespace panel {

// What an element's checks see of the module: its loaded image and the
// bitmaps read from its file.
struct ModuleContents {
  const ModuleSegments& image;
  const ModuleRecord& record;
  const std::set<int32_t>& malformed;  // bitmaps carried but malformed (told once, where they were read)
};

// The size and alignment of an element record of `kind`; 0 for a kind no
// element has.
size_t element_record_size(frame::ElementKind kind, size_t& align);

// The problems of a record whose header and whole record are known to lie
// in the module's writable data; `where` names it in messages.
void check_element(const ModuleContents& module, frame::ElementHeader* e, const std::string& where,
                   std::vector<std::string>& out);

}  // namespace panel
