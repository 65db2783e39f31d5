/*
 * Records the loadable segments of one dlopen'ed module, then answers whether an address range
 * lies in one of them with the rights asked for. collect takes the loader's link_map for the
 * handle and finds the same image again through dl_iterate_phdr. Until it has run, every query
 * answers false.
 */
#include "module_segments.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <tuple>

namespace panel {

namespace {

struct PhdrSearch {
  const link_map* map;
  std::vector<std::tuple<uintptr_t, uintptr_t, uint32_t>>* loads;
};

int collect_loads(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<PhdrSearch*>(data);
  // Load address and name must both match; returning 0 moves on to the next image, 1 ends the
  // search.
  if (info->dlpi_addr != search->map->l_addr) return 0;
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const char* wanted = search->map->l_name ? search->map->l_name : "";
  if (std::strcmp(name, wanted) != 0) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    // p_memsz rather than p_filesz, so that zero-filled data (.bss) counts as part of the segment.
    if (ph.p_type == PT_LOAD) search->loads->emplace_back(begin, begin + ph.p_memsz, ph.p_flags);
  }
  return 1;
}

}  // namespace

bool ModuleSegments::collect(void* handle, std::string& problem) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    problem = "cannot be inspected after loading";
    return false;
  }
  base_ = map->l_addr;
  std::vector<std::tuple<uintptr_t, uintptr_t, uint32_t>> loads;
  PhdrSearch search{map, &loads};
  dl_iterate_phdr(collect_loads, &search);
  for (auto [b, e, flags] : loads) segments_.push_back({b, e, bool(flags & PF_R), bool(flags & PF_W), bool(flags & PF_X)});
  return true;
}

bool ModuleSegments::readable(const void* p, size_t n, size_t align) const {
  auto b = reinterpret_cast<uintptr_t>(p);
  // A huge n could wrap b + n round to a small number that passes the end test below, so wrapping
  // is refused first. `align` must not be zero.
  if (p == nullptr || b + n < b || b % align != 0) return false;
  for (auto& s : segments_)
    if (s.read && b >= s.begin && b + n <= s.end) return true;
  return false;
}

bool ModuleSegments::writable(const void* p, size_t n, size_t align) const {
  auto b = reinterpret_cast<uintptr_t>(p);
  if (p == nullptr || b + n < b || b % align != 0) return false;
  for (auto& s : segments_)
    if (s.read && s.write && b >= s.begin && b + n <= s.end) return true;
  return false;
}

bool ModuleSegments::executable(const void* fn) const {
  auto b = reinterpret_cast<uintptr_t>(fn);
  // Only the entry address is tested, and `end` itself is already outside.
  for (auto& s : segments_)
    if (s.exec && b >= s.begin && b < s.end) return true;
  return false;
}

}  // namespace panel
