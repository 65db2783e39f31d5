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
#include "host/load/data_symbols.h"
#include "host/load/module_record.h"
#include "host/load/module_segments.h"

namespace panel {

// A list read past the object that holds it (a child, failure or mouse
// list without its terminator): where it ran, to be named once the tree is
// numbered. One that found a terminator by luck is a finding; one that ran
// on into other data is refused.
struct ListOverrun {
  std::string list;  // "the child list of element 1"
  uintptr_t at = 0;  // the first entry past the list's object
  bool ended_there = false;
};

// What an element's checks see of the module: its loaded image, the
// objects its symbol table names, the bitmaps read from its file; and where
// they tell what they find that is no refusal (a table out of order, a
// list ended by luck).
struct ModuleContents {
  const ModuleSegments& image;
  const DataSymbols& symbols;
  const ModuleRecord& record;
  const std::set<int32_t>& malformed;  // bitmaps carried but malformed (told once, where they were read)
  std::vector<std::string>& findings;
  std::vector<ListOverrun>& overruns;

  // Whether `entry` of a list that starts at `list` lies past the object
  // holding the list (never when the objects are unknown).
  bool past_its_object(const void* list, const void* entry) const;
};


// The size and alignment of an element record of `kind`; 0 for a kind no
// element has.
size_t element_record_size(frame::ElementKind kind, size_t& align);

// Element `index` ("element 3") as findings and overruns name it.
std::string element_name(int index);

// The problems of a record whose header and whole record are known to lie
// in the module's writable data; `where` names it in messages.
void check_element(const ModuleContents& module, frame::ElementHeader* e, int index, const std::string& where,
                   std::vector<std::string>& out);

}  // namespace panel
