#include "presented_frame.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace panel {

PresentedFrame::PresentedFrame(SDL_Renderer* renderer) : renderer_(renderer) {}

PresentedFrame::~PresentedFrame() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (overlay_) cairo_surface_destroy(overlay_);
}

void PresentedFrame::resize(int width, int height) {
  if (texture_) SDL_DestroyTexture(texture_);
  // Cairo's ARGB32 is a native-endian 32-bit word, which SDL calls ARGB8888.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) throw std::runtime_error(std::string("cannot make the panel's texture: ") + SDL_GetError());
  // The frame is opaque and drawn at the window's own resolution: nothing to blend, nothing to filter.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  if (overlay_) cairo_surface_destroy(overlay_);
  overlay_ = nullptr;
  width_ = width;
  height_ = height;
}

void PresentedFrame::upload(const PanelView& view, const std::vector<PanelView::Rect>& dirty, bool hotspots) {
  frame_ = view.frame();
  const int w = cairo_image_surface_get_width(frame_), h = cairo_image_surface_get_height(frame_);
  std::vector<PanelView::Rect> rects = dirty;
  if (!texture_ || w != width_ || h != height_ || hotspots != hotspots_) {
    if (!texture_ || w != width_ || h != height_) resize(w, h);
    rects.assign(1, {0, 0, w, h});
  }
  hotspots_ = hotspots;
  uploaded_.clear();
  if (rects.empty()) return;

  cairo_surface_t* source = frame_;
  if (hotspots_) {
    if (!overlay_) overlay_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(overlay_);
    for (const PanelView::Rect& r : rects) {
      cairo_save(cr);
      cairo_rectangle(cr, r.x, r.y, r.w, r.h);
      cairo_clip(cr);
      cairo_set_source_surface(cr, frame_, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      view.draw_hotspots(cr);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(overlay_);
    source = overlay_;
  }

  cairo_surface_flush(source);
  const unsigned char* pixels = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (const PanelView::Rect& r : rects) {
    const int x0 = std::clamp(r.x, 0, w), y0 = std::clamp(r.y, 0, h);
    const int x1 = std::clamp(r.x + r.w, 0, w), y1 = std::clamp(r.y + r.h, 0, h);
    if (x1 <= x0 || y1 <= y0) continue;
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &area, pixels + size_t(y0) * size_t(stride) + size_t(x0) * 4, stride);
    uploaded_.push_back({area.x, area.y, area.w, area.h});
  }
}

void PresentedFrame::render(const Letterbox& box) const {
  if (!texture_) return;
  const SDL_Rect place{box.x, box.y, width_, height_};
  SDL_RenderCopy(renderer_, texture_, nullptr, &place);
}

cairo_surface_t* PresentedFrame::shown() const { return hotspots_ && overlay_ ? overlay_ : frame_; }

}  // namespace panel
