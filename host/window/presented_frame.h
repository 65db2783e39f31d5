// The panel's frame as the window presents it: the view's frame, or a copy
// of it with the mouse areas outlined while those are shown (the outlines are
// never drawn into the frame that caches the gauges), and the rectangles of
// it that changed since the last frame was presented.
#pragma once

#include <cairo.h>

#include <vector>

#include "host/compose/panel_view.h"

namespace panel {

class PresentedFrame {
 public:
  PresentedFrame() = default;
  ~PresentedFrame();
  PresentedFrame(const PresentedFrame&) = delete;
  PresentedFrame& operator=(const PresentedFrame&) = delete;

  // Takes the parts of the view's frame that `dirty` names (all of it when
  // the frame's size or the outlines changed, or after `invalidate`). Returns
  // the rectangles that changed, in frame pixels, clipped to the frame.
  const std::vector<PanelView::Rect>& prepare(const PanelView& view, const std::vector<PanelView::Rect>& dirty, bool hotspots);
  // The next prepare takes the whole frame.
  void invalidate() { whole_ = true; }
  // The panel as it is presented, outlines included when shown.
  cairo_surface_t* shown() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The rectangles the last prepare took.
  const std::vector<PanelView::Rect>& last_upload() const { return changed_; }

 private:
  cairo_surface_t* frame_ = nullptr;    // the view's frame, not owned
  cairo_surface_t* overlay_ = nullptr;  // the frame with the outlines, while they are shown
  int width_ = 0, height_ = 0;
  bool hotspots_ = false;
  bool whole_ = true;
  std::vector<PanelView::Rect> changed_;
};

}  // namespace panel
