// Pictures of the window: the panel as shown (the user's screenshot key) and
// the window's whole frame as presented (for scripted checks).
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <string>

namespace panel {

// Writes an image surface to a PNG. False, with the reason, on failure.
bool write_surface_png(cairo_surface_t* surface, const std::string& path, std::string& error);
// Reads back what the renderer has drawn so far in this frame and writes it
// to a PNG, opaque.
bool write_renderer_png(SDL_Renderer* renderer, const std::string& path, std::string& error);
// Writes a window's surface (as it was last drawn into) to a PNG, opaque.
bool write_window_surface_png(SDL_Surface* surface, const std::string& path, std::string& error);
// A new file name in `folder` for a screenshot taken now:
// panel-YYYYMMDD-HHMMSS.png, with -2, -3, ... when that name is taken.
std::string new_screenshot_path(const std::string& folder);

}  // namespace panel
