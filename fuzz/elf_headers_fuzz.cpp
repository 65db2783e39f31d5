// The checks a module file passes before it goes to the dynamic loader, on
// arbitrary bytes as the file's contents.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/load/module_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  panel::check_elf_headers(file);
  return 0;
}
