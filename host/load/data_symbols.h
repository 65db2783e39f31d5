// The data objects a module file names in its symbol table (.symtab: its
// tables, lists and element records, local ones included), placed where the
// loader mapped the image. They tell where each declared list or table
// ends, so that a list without its terminator, or a row count beyond its
// table, is named as such rather than by what reading past it gives. A
// stripped module has no such table: its lists are then walked as before,
// up to their terminators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

class DataSymbols {
 public:
  struct Symbol {
    uintptr_t begin = 0, end = 0;  // in the loaded image
    std::string name;              // as a reader of the module's source writes it ("Background")
  };

  // Reads the symbol table of the module file at `path` (its headers
  // already checked), placing each object at `base`. Never throws; false
  // when the file has no symbol table (then nothing is known).
  bool read(const std::string& path, uintptr_t base);
  bool known() const { return !symbols_.empty(); }
  // The object that holds the address; null when none does.
  const Symbol* holding(uintptr_t address) const;
  const Symbol* holding(const void* p) const { return holding(reinterpret_cast<uintptr_t>(p)); }

 private:
  std::vector<Symbol> symbols_;  // sorted by begin, none overlapping
};

}  // namespace panel
