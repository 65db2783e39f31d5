// The panel's frame on its way to the screen: one streaming texture that
// receives only the parts of the frame Cairo redrew, copied into the window
// pixel for pixel. The outlines of the mouse areas, when shown, are laid over
// a copy of the frame here, never into the frame that caches the gauges.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <vector>

#include "host/compose/panel_view.h"
#include "host/window/letterbox.h"

namespace panel {

class PresentedFrame {
 public:
  explicit PresentedFrame(SDL_Renderer* renderer);
  ~PresentedFrame();
  PresentedFrame(const PresentedFrame&) = delete;
  PresentedFrame& operator=(const PresentedFrame&) = delete;

  // Sends the parts of the view's frame that `dirty` names (all of it when
  // the frame's size or the outlines changed) to the texture.
  void upload(const PanelView& view, const std::vector<PanelView::Rect>& dirty, bool hotspots);
  // Copies the texture into the renderer at the letterbox's place, unscaled.
  void render(const Letterbox& box) const;
  // The panel as it is presented, outlines included when shown.
  cairo_surface_t* shown() const;
  // Device rectangles sent by the last upload.
  const std::vector<PanelView::Rect>& last_upload() const { return uploaded_; }

 private:
  void resize(int width, int height);

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  cairo_surface_t* frame_ = nullptr;    // the view's frame, not owned
  cairo_surface_t* overlay_ = nullptr;  // the frame with the outlines, while they are shown
  int width_ = 0, height_ = 0;
  bool hotspots_ = false;
  std::vector<PanelView::Rect> uploaded_;
};

}  // namespace panel
