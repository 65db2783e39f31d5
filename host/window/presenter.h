// Getting the composed panel onto the screen, only when something on it
// changed. There are two ways, chosen when the window opens:
//
// - Through a renderer that a graphics driver accelerates: the frame lives in
//   a streaming texture that receives only the changed parts; presenting
//   composes the whole window (bars, frame, overlays), which costs the driver
//   next to nothing.
// - Straight into the window's own surface, where nothing accelerates the
//   drawing (SDL's software renderer, virtual displays, remote X, Mesa's
//   software OpenGL): the changed rectangles of the frame are copied into the
//   surface, the overlays (inspector, tooltips, toasts) are drawn into it by
//   SDL's software renderer over the panel restored beneath them, and only
//   those rectangles are sent to the screen.
//
// Both present the same pixels: what the window's screenshots show.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/window/letterbox.h"
#include "host/window/presented_frame.h"

namespace panel {

// A rectangle of the window's drawable, in device pixels.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool intersects(const ScreenRect& o) const {
    return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

// The overlays of one presented frame.
struct OverlayPass {
  bool changed = false;             // they look different from the last presented frame
  std::vector<ScreenRect> rects;    // where they draw now (empty: nothing drawn)
  std::function<void()> render;     // draws them with the presenter's overlay renderer
};

// The bars' colour around the panel: darker than any panel paint, so its edge shows.
inline constexpr SDL_Color LetterboxColour{16, 18, 20, 255};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // "renderer" or "surface", for messages and tests.
  virtual const char* kind() const = 0;
  // The renderer the overlays draw with. Where it draws into the window's
  // surface, a resize makes it stale: whoever made textures with it lets
  // them go, then `renew_overlay_renderer` replaces it.
  virtual SDL_Renderer* overlay_renderer() = 0;
  virtual bool overlay_renderer_stale() const = 0;
  virtual void renew_overlay_renderer() = 0;
  // The drawable's size in device pixels.
  virtual void output_size(int& width, int& height) = 0;
  // The next frame presents the whole window (after a resize, an expose or a
  // lost device).
  virtual void invalidate() = 0;
  // Presents the frame: `changed` are the frame's changed rectangles (frame
  // pixels, as PresentedFrame::prepare gives them), placed at `box`. Each of
  // `pictures` is written afterwards as a PNG of the window as presented;
  // errors are appended to `errors`.
  virtual void present(const PresentedFrame& frame, const std::vector<PanelView::Rect>& changed, const Letterbox& box,
                       const OverlayPass& overlays, const std::vector<std::string>& pictures,
                       std::vector<std::string>& errors) = 0;
};

// Where the window's pixels are presented: "renderer" or "surface" as asked
// (the PANEL_PRESENT environment variable), otherwise "renderer" when the
// machine's renderer is accelerated by a graphics driver and "surface" when
// it is not. Needs SDL's video started.
std::string choose_presentation();

// The presenter of that kind for `window`. Throws std::runtime_error when the
// window cannot be drawn into.
std::unique_ptr<Presenter> make_presenter(SDL_Window* window, const std::string& kind);

}  // namespace panel
