// The checks of a module file's bytes made before the file goes to the
// dynamic loader: headers, segments and sections inside the file, built for
// this processor, Linkage and ImportTable exported. A file that is no
// library gets a plain answer, and a library that is no gauge module never
// runs any of its code. None of the file's code runs here.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace panel {

// A module file larger than this is no gauge module (a whole panel's modules
// together are a few megabytes).
inline constexpr uint64_t MaxModuleFileBytes = 256ull << 20;

// On bytes read through `read_at` from a file of `size` bytes, or on a whole
// stream. Returns the problem, or "" when the bytes pass.
std::string check_elf_image(const std::function<bool(uint64_t offset, void* out, size_t n)>& read_at, uint64_t size);
std::string check_elf_headers(std::istream& file);

// On a file by its path: a regular file, not too large, and its bytes pass.
std::string check_elf_file(const std::string& path);

// Reads [offset, offset + n) of an open file; false when it is not all there.
bool read_file_at(int fd, uint64_t offset, void* out, size_t n);

}  // namespace panel
