// The private copy of a module file that the host tries and then runs: the
// file's bytes read once into a sealed memory file, with their content hash.
// Workers load the copy, never the file, so a file swapped into place while
// its trial runs, or rewritten afterwards, never runs untried; and a
// replacement is known to be the same as what was tried only by its hash.
#pragma once

#include <memory>
#include <string>

namespace panel {

class ModuleCopy {
 public:
  // Copies the module file. Returns null and sets `problem` (a module
  // file's one-line problem: no such file, not a regular file, too large,
  // not a shared library, ...) when it cannot be copied or its bytes are no
  // module to hand to the loader.
  static std::shared_ptr<const ModuleCopy> make(const std::string& path, std::string& problem);
  ~ModuleCopy();
  ModuleCopy(const ModuleCopy&) = delete;
  ModuleCopy& operator=(const ModuleCopy&) = delete;

  const std::string& path() const { return path_; }  // the file copied
  int fd() const { return fd_; }                     // the sealed copy, close-on-exec
  // SHA-256 of the bytes, in hex.
  const std::string& hash() const { return hash_; }
  // The copy's name in this process ("/proc/self/fd/N").
  std::string contents_path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  ModuleCopy() = default;
  std::string path_;
  int fd_ = -1;
  std::string hash_;
};

// SHA-256 of some bytes, as 64 hex digits.
std::string sha256_hex(const void* data, size_t size);

}  // namespace panel
