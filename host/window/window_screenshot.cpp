/*
 * Turns what a window shows into PNG files. The renderer and window surface routines each copy
 * their pixels into a temporary cairo image and pass it to write_surface_png, which hands it to
 * the PNG writer. A failure returns false with a message that starts with the path; on success the
 * error string is left alone. The name picker stands apart: it only proposes a path and creates no
 * file.
 */
#include "window_screenshot.h"

#include <ctime>
#include <filesystem>
#include <vector>

#include "host/draw/png_file.h"
#include "host/window/driver_allocations.h"

namespace panel {

// The surface stays the caller's and is not destroyed here. Null is an ordinary failure, reported
// before the file is touched.
bool write_surface_png(cairo_surface_t* surface, const std::string& path, std::string& error) {
  if (!surface) {
    error = path + ": nothing to write yet";
    return false;
  }
  if (const std::string problem = write_png_file(surface, path); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  return true;
}

// Call this after drawing and before SDL_RenderPresent, since the back buffer's contents are not
// defined once it has been presented.
bool write_renderer_png(SDL_Renderer* renderer, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    error = path + ": the window has no size to read: " + SDL_GetError();
    return false;
  }
  // RGB24 keeps each pixel in a 32-bit word laid out like SDL's ARGB8888 but ignores the top byte,
  // so whatever alpha SDL writes there the picture is opaque.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Cairo returns an error surface instead of null, so the status has to be asked for.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    error = path + ": no picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels can be made";
    cairo_surface_destroy(s);
    return false;
  }
  // Cairo must finish its own drawing before its memory is written directly, and be told
  // afterwards with mark_dirty that the pixels changed.
  cairo_surface_flush(s);
  // Reading back runs the frame's drawing in the driver first.
  DriverAllocations drivers;
  const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(s),
                                        cairo_image_surface_get_stride(s));
  cairo_surface_mark_dirty(s);
  bool ok = false;
  if (read != 0) error = path + ": cannot read the window's pixels: " + SDL_GetError();
  else ok = write_surface_png(s, path, error);
  cairo_surface_destroy(s);
  return ok;
}

bool write_window_surface_png(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (!surface || surface->w <= 0 || surface->h <= 0) {
    error = path + ": the window has no size to read";
    return false;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface->w, surface->h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    error = path + ": no picture of " + std::to_string(surface->w) + " x " + std::to_string(surface->h) + " pixels can be made";
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  // Source and target rows may differ in length, so each side passes its own pitch or stride. SDL
  // converts from whatever format the window's surface has.
  const int converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                          SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(s),
                                          cairo_image_surface_get_stride(s));
  cairo_surface_mark_dirty(s);
  bool ok = false;
  if (converted != 0) error = path + ": cannot read the window's pixels: " + SDL_GetError();
  else ok = write_surface_png(s, path, error);
  cairo_surface_destroy(s);
  return ok;
}

std::string new_screenshot_path(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 21 characters with a four-digit year, plus the terminating zero, so 32 is
  // enough.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "panel-%Y%m%d-%H%M%S", &local);
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  std::filesystem::path candidate = dir / (std::string(stamp) + ".png");
  std::error_code ec;
  // A second picture within the same second gets -2, a third -3. With ec passed, a failed lookup
  // does not throw but counts as not existing, which ends the loop.
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) candidate = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return candidate.string();
}

}  // namespace panel
