// The declaration walk and checks on a corrupted module image. One good
// module is opened once; each input is laid over the module's writable data
// (where the gauge header, the element records, their lists and the pointers
// between them live) by exclusive-or from its first byte, so an empty input
// is the module as built and a flipped bit moves a pointer or changes a
// count. The walk and the checks run again on the image, and the bytes are
// put back. Pointers are relocated at load, so the inputs are differences
// from the image rather than bytes of it, and mean the same in every run.
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/load/module_file.h"

namespace {

struct Image {
  std::unique_ptr<panel::ModuleFile> module;
  uint8_t* data = nullptr;  // the writable part of the module's image that stays writable after load
  size_t size = 0;
  std::vector<uint8_t> pristine;
};

Image* image = nullptr;

// The module's writable load segment, less the part the loader makes
// read-only after relocation.
int find_writable(dl_phdr_info* info, size_t, void* out) {
  // The module is the loaded object whose image holds its Linkage (it is
  // loaded from a private copy, under another name than its file's).
  auto* img = static_cast<Image*>(out);
  const auto linkage = reinterpret_cast<uintptr_t>(&img->module->linkage());
  bool holds = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD && linkage >= from && linkage < from + ph.p_memsz) holds = true;
  }
  if (!holds) return 0;
  uintptr_t begin = 0, end = 0, relro_end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W)) {
      begin = info->dlpi_addr + ph.p_vaddr;
      end = begin + ph.p_memsz;
    }
    if (ph.p_type == PT_GNU_RELRO) relro_end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + 4095) & ~uintptr_t(4095);
  }
  begin = std::max(begin, relro_end);
  if (end > begin) {
    img->data = reinterpret_cast<uint8_t*>(begin);
    img->size = end - begin;
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  image = new Image;
  image->module = panel::ModuleFile::open(PANEL_FUZZ_MODULE);
  dl_iterate_phdr(find_writable, image);
  if (!image->data) {
    std::fprintf(stderr, "module_image: %s has no writable data\n", PANEL_FUZZ_MODULE);
    std::abort();
  }
  image->pristine.assign(image->data, image->data + image->size);
  if (!image->module->check_declarations().empty()) {
    std::fprintf(stderr, "module_image: %s does not check as built\n", PANEL_FUZZ_MODULE);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = std::min(size, image->size);
  for (size_t i = 0; i < n; ++i) image->data[i] ^= data[i];
  image->module->check_declarations();
  std::memcpy(image->data, image->pristine.data(), n);
  return 0;
}
