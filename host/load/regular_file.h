// Reading files that someone else may have named: only regular files are
// read (a FIFO or a device would block or never end), only up to a stated
// size, and every refusal is told as a short reason that follows the path in
// a one-line message ("FILE: is a folder, not a file").
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace panel {

// The reason a path cannot be reached, from the errno of stat or open.
inline std::string path_problem(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case ELOOP: return "a symbolic link that loops (or too many links in a row)";
    case ENAMETOOLONG: return "the name is too long";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES: return "permission denied";
    default: return std::strerror(error);
  }
}

// Why the path is not a regular file that can be opened; empty when it is.
inline std::string regular_file_problem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return path_problem(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file (a FIFO, device or socket is not read)";
  return "";
}

// Why the path is not a folder that can be searched; empty when it is.
inline std::string folder_problem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "no such folder" : path_problem(errno);
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  return "";
}

// Reads a whole regular file of at most max_bytes into `text`. Returns the
// problem, or empty on success. The file is opened without waiting, and
// checked again once open, so a FIFO put in its place never blocks.
inline std::string read_regular_file(const std::string& path, size_t max_bytes, std::string& text) {
  if (std::string problem = regular_file_problem(path); !problem.empty()) return problem;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return path_problem(errno);
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) problem = "is not a regular file (a FIFO, device or socket is not read)";
  else if (uint64_t(st.st_size) > max_bytes) problem = "is larger than " + std::to_string(max_bytes / 1024) + " KiB";
  text.clear();
  char buffer[65536];
  while (problem.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
    if (n <= 0) break;
    // A file that grows while it is read is held to the same limit.
    if (text.size() + size_t(n) > max_bytes) problem = "is larger than " + std::to_string(max_bytes / 1024) + " KiB";
    else text.append(buffer, size_t(n));
  }
  ::close(fd);
  return problem;
}

// The text with every control character written out (\n, \t, \x01), so
// that a name taken from a file or a command line cannot break a one-line
// message apart.
inline std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20 || u == 0x7F) {
      static constexpr char Hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += Hex[u >> 4];
      out += Hex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace panel
