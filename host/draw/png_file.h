// A Cairo picture written as a PNG file, only into a regular file (see
// host/load/output_file.h): a FIFO or a device named as the picture is
// refused, never waited on.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/load/output_file.h"

namespace panel {

// Writes `surface` to `path`. Returns the problem ("is not a regular file
// ...", "cannot be written (No space left on device)"), or empty on success.
inline std::string write_png_file(cairo_surface_t* surface, const std::string& path) {
  if (const cairo_status_t s = cairo_surface_status(surface); s != CAIRO_STATUS_SUCCESS)
    return std::string("cannot be drawn (") + cairo_status_to_string(s) + ")";
  std::string problem;
  const int fd = open_output_file(path, problem);
  if (fd < 0) return problem;
  struct Sink {
    int fd;
    int error = 0;
  } sink{fd};
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Sink*>(closure);
    if (write_all(out->fd, data, length)) return CAIRO_STATUS_SUCCESS;
    out->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
  };
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, write, &sink);
  if (::close(fd) != 0 && !sink.error) sink.error = errno;
  if (sink.error) return "cannot be written (" + std::string(std::strerror(sink.error)) + ")";
  if (status != CAIRO_STATUS_SUCCESS) return std::string("cannot be written (") + cairo_status_to_string(status) + ")";
  return "";
}

}  // namespace panel
