// Writing files that someone else named (a picture's --out, a screenshot, a
// protocol file): only a regular file is written, one that is there or a new
// one in a folder that is. A FIFO would hold the command until something
// reads it, a device would take the bytes anywhere, and a folder cannot be
// written; each is refused as a short reason that follows the path in a
// one-line message ("FILE: is a folder, not a file to write").
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/load/regular_file.h"

namespace panel {

inline constexpr const char* NotAFileToWrite = "is not a regular file (a FIFO, device or socket is not written)";

// Why `path` cannot be written as a file; empty when it can. Nothing is
// created: a command tells this before it does any work.
inline std::string output_file_problem(const std::string& path) {
  if (path.empty()) return "an empty name is not a file";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file to write";
    if (!S_ISREG(st.st_mode)) return NotAFileToWrite;
    if (::access(path.c_str(), W_OK) != 0) return path_problem(errno);
    return "";
  }
  if (errno != ENOENT) return path_problem(errno);
  // A new file: its folder must be there.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT ? "its folder does not exist" : path_problem(errno);
  if (!S_ISDIR(st.st_mode)) return "a part of the path is not a folder";
  return "";
}

// Opens `path` to be written afresh (created, or emptied), or returns -1
// with the problem. The file is opened without waiting and checked once
// open, so that a FIFO or a device put in its place is never written.
inline int open_output_file(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // A FIFO that nobody reads refuses a writer that will not wait.
    problem = errno == ENXIO ? NotAFileToWrite : errno == EISDIR ? "is a folder, not a file to write" : path_problem(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = NotAFileToWrite;
    ::close(fd);
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    problem = "cannot be emptied (" + std::string(std::strerror(errno)) + ")";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  problem.clear();
  return fd;
}

// Writes all of `bytes` to `fd`; false on an error (errno says which).
inline bool write_all(int fd, const void* bytes, size_t size) {
  const auto* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// Writes `bytes` as the whole of the file at `path`. Returns the problem, or
// empty on success.
inline std::string write_output_file(const std::string& path, std::string_view bytes) {
  std::string problem;
  const int fd = open_output_file(path, problem);
  if (fd < 0) return problem;
  if (!write_all(fd, bytes.data(), bytes.size())) problem = "cannot be written (" + std::string(std::strerror(errno)) + ")";
  if (::close(fd) != 0 && problem.empty()) problem = "cannot be written (" + std::string(std::strerror(errno)) + ")";
  return problem;
}

}  // namespace panel
