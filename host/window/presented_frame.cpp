/*
 * Works out which pixels of the panel must be presented again and, while the mouse areas are
 * outlined, refreshes just those in a private copy carrying the outlines. prepare comes first in
 * each round: it borrows the view's frame, and shown then returns the copy or that frame. The size
 * and outline state kept between calls decide when everything is taken.
 */
#include "presented_frame.h"

#include <algorithm>

namespace panel {

PresentedFrame::~PresentedFrame() {
  if (overlay_) cairo_surface_destroy(overlay_);
}

const std::vector<PanelView::Rect>& PresentedFrame::prepare(const PanelView& view, const std::vector<PanelView::Rect>& dirty,
                                                            bool hotspots) {
  frame_ = view.frame();
  const int w = cairo_image_surface_get_width(frame_), h = cairo_image_surface_get_height(frame_);
  std::vector<PanelView::Rect> rects = dirty;
  if (whole_ || w != width_ || h != height_ || hotspots != hotspots_) {
    if (w != width_ || h != height_) {
      if (overlay_) cairo_surface_destroy(overlay_);
      overlay_ = nullptr;
    }
    rects.assign(1, {0, 0, w, h});
  }
  width_ = w;
  height_ = h;
  hotspots_ = hotspots;
  whole_ = false;
  changed_.clear();
  for (const PanelView::Rect& r : rects) {
    // A rect {-5, 0, 20, 10} becomes {0, 0, 15, 10}; one wholly outside keeps no area and is
    // dropped.
    const int x0 = std::clamp(r.x, 0, w), y0 = std::clamp(r.y, 0, h);
    const int x1 = std::clamp(r.x + r.w, 0, w), y1 = std::clamp(r.y + r.h, 0, h);
    if (x1 > x0 && y1 > y0) changed_.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  if (changed_.empty() || !hotspots_) return changed_;

  if (!overlay_) overlay_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(overlay_);
  for (const PanelView::Rect& r : changed_) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, frame_, 0, 0);
    // SOURCE overwrites the copy, alpha included, so earlier outlines cannot linger or build up.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    view.draw_hotspots(cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(overlay_);
  return changed_;
}

cairo_surface_t* PresentedFrame::shown() const { return hotspots_ && overlay_ ? overlay_ : frame_; }

}  // namespace panel
