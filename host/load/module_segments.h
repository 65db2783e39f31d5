// Where a loaded module's image lies: its loadable segments and what each
// may be used for. Every pointer followed from a module's declarations is
// first checked against them, so a broken or hostile file is refused with
// a message rather than crashing the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panel {

class ModuleSegments {
 public:
  // The segments of the image the loader mapped for `handle` (a dlopen
  // handle); false with `problem` set when they cannot be found.
  bool collect(void* handle, std::string& problem);

  // Whether [p, p + n) lies in a readable (writable) segment of the module,
  // and p is a multiple of `align` (a record's alignment: the host reads the
  // record's fields in place).
  bool readable(const void* p, size_t n, size_t align = 1) const;
  bool writable(const void* p, size_t n, size_t align = 1) const;
  bool executable(const void* fn) const;
  // Where the loader placed the image: file addresses are reckoned from it.
  uintptr_t base() const { return base_; }

 private:
  struct Segment {
    uintptr_t begin, end;
    bool read, write, exec;
  };
  std::vector<Segment> segments_;
  uintptr_t base_ = 0;
};

// The address of a list's i-th entry, reckoned as a number: a module's
// pointer may be anything, and pointer arithmetic past the address space is
// undefined. What it gives is checked before it is read.
template <class T>
const T* nth(const T* list, size_t i) {
  return reinterpret_cast<const T*>(reinterpret_cast<uintptr_t>(list) + i * sizeof(T));
}

}  // namespace panel
