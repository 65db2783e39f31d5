/*
 * Puts the composed panel, its surrounding bars and the overlays on the screen in one of two ways,
 * and decides which way suits the machine. One presenter uploads changed rectangles to a texture
 * and recomposes the whole window every time; the other keeps the last picture in the window's
 * surface and repairs only what changed. Both remember the size they last drew and a flag that
 * forces a full redraw, set at first and by invalidate. After a resize the surface presenter needs
 * renew_overlay_renderer before it presents again, since it draws into the surface it holds.
 */
#include "presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/window/driver_allocations.h"
#include "host/window/window_screenshot.h"

namespace panel {

namespace {

SDL_Rect sdl_rect(const ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }

// Clamps the edges rather than the size, so what sticks out is cut off: {-10, 5, 30, 10} in a 100
// by 50 window gives {0, 5, 20, 10}. A rectangle wholly outside comes back with a zero width or
// height, which empty() reports.
ScreenRect clipped(const ScreenRect& r, int width, int height) {
  const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
  const int x1 = std::clamp(r.x + r.w, 0, width), y1 = std::clamp(r.y + r.h, 0, height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The frame's pixels as an SDL surface sharing Cairo's memory: Cairo's
// ARGB32 is a native-endian 32-bit word, which SDL calls ARGB8888.
SDL_Surface* wrap_frame(cairo_surface_t* frame) {
  // Cairo may still hold pending drawing; its pixels may be read directly only after a flush.
  cairo_surface_flush(frame);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(frame), cairo_image_surface_get_width(frame),
                                                      cairo_image_surface_get_height(frame), 32,
                                                      cairo_image_surface_get_stride(frame), SDL_PIXELFORMAT_ARGB8888);
  // SDL blends surfaces that have an alpha channel by default; here the pixels are to replace what
  // lies beneath.
  if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

// ---- Through an accelerated renderer ------------------------------------------------------

class RendererPresenter final : public Presenter {
 public:
  explicit RendererPresenter(SDL_Window* window) {
    DriverAllocations drivers;
    // An accelerated renderer synchronised to the display is tried first, then whatever SDL can
    // offer; only when both fail is the window given up.
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
  }
  ~RendererPresenter() override {
    // Destroying a renderer frees its textures too, so the texture has to go first.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  const char* kind() const override { return "renderer"; }
  SDL_Renderer* overlay_renderer() override { return renderer_; }
  // This renderer draws to the window itself, not to a surface that a resize replaces, so it never
  // needs renewing.
  bool overlay_renderer_stale() const override { return false; }
  void renew_overlay_renderer() override {}
  void output_size(int& width, int& height) override { SDL_GetRendererOutputSize(renderer_, &width, &height); }
  void invalidate() override { whole_ = true; }

  void present(const PresentedFrame& frame, const std::vector<PanelView::Rect>& changed, const Letterbox& box,
               const OverlayPass& overlays, const std::vector<std::string>& pictures, std::vector<std::string>& errors) override {
    cairo_surface_t* shown = frame.shown();
    const int w = frame.width(), h = frame.height();
    std::vector<PanelView::Rect> rects = changed;
    // A new texture starts with undefined pixels, so the changed rectangles alone would not do:
    // the whole frame is uploaded, whatever `changed` says.
    if (!texture_ || w != width_ || h != height_) {
      make_texture(w, h);
      rects.assign(1, {0, 0, w, h});
    } else if (whole_) {
      rects.assign(1, {0, 0, w, h});
    }
    whole_ = false;
    cairo_surface_flush(shown);
    const unsigned char* pixels = cairo_image_surface_get_data(shown);
    const int stride = cairo_image_surface_get_stride(shown);
    for (const PanelView::Rect& r : rects) {
      const SDL_Rect area{r.x, r.y, r.w, r.h};
      // The address of the rectangle's first pixel, at 4 bytes a pixel: with a stride of 400, a
      // rectangle at x 10, y 2 starts at byte 2 * 400 + 10 * 4 = 840. The stride is passed on so
      // that SDL steps over the rest of each row.
      SDL_UpdateTexture(texture_, &area, pixels + size_t(r.y) * size_t(stride) + size_t(r.x) * 4, stride);
    }
    SDL_SetRenderDrawColor(renderer_, LetterboxColour.r, LetterboxColour.g, LetterboxColour.b, LetterboxColour.a);
    // The back buffer's contents are not kept after a present, so bars, panel and overlays are all
    // drawn again each time.
    SDL_RenderClear(renderer_);
    const SDL_Rect place{box.x, box.y, width_, height_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &place);
    if (overlays.render) overlays.render();
    // The pictures are read back before the present, while the finished frame is still in the
    // renderer; afterwards its pixels are undefined.
    for (const std::string& path : pictures) {
      std::string error;
      if (!write_renderer_png(renderer_, path, error)) errors.push_back(error);
    }
    // SDL hands the frame's drawing to the driver here, all at once.
    DriverAllocations drivers;
    SDL_RenderPresent(renderer_);
  }

 private:
  void make_texture(int w, int h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) throw std::runtime_error(std::string("cannot make the panel's texture: ") + SDL_GetError());
    // The frame is opaque and drawn at the window's own resolution: nothing to blend, nothing to filter.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    width_ = w;
    height_ = h;
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  bool whole_ = true;
};

// ---- Into the window's surface --------------------------------------------------------------

class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) { renew_overlay_renderer(); }
  ~SurfacePresenter() override {
    if (overlay_) SDL_DestroyRenderer(overlay_);
  }

  const char* kind() const override { return "surface"; }
  SDL_Renderer* overlay_renderer() override { return overlay_; }
  // Compares the surface in hand with the window's present size, so a resize shows here without
  // any event being passed in.
  bool overlay_renderer_stale() const override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return !surface_ || surface_->w != w || surface_->h != h;
  }
  // The window's surface, asked for again when the window's size changed (the
  // old one is gone then), with a software renderer for the overlays on it.
  void renew_overlay_renderer() override {
    // The software renderer points at the old surface, so it goes before SDL is asked for a new
    // one. The surface itself is the window's and is not freed here.
    if (overlay_) SDL_DestroyRenderer(overlay_);
    overlay_ = nullptr;
    DriverAllocations drivers;
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
    overlay_ = SDL_CreateSoftwareRenderer(surface_);
    if (!overlay_) throw std::runtime_error(std::string("cannot draw over the panel: ") + SDL_GetError());
    // The new surface holds nothing of the panel yet, and the remembered overlay places belonged
    // to the old one.
    whole_ = true;
    overlay_rects_.clear();
  }
  void output_size(int& width, int& height) override {
    // The surface follows the window's size once it is asked for again.
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  }
  void invalidate() override { whole_ = true; }

  void present(const PresentedFrame& frame, const std::vector<PanelView::Rect>& changed, const Letterbox& box,
               const OverlayPass& overlays, const std::vector<std::string>& pictures, std::vector<std::string>& errors) override {
    SDL_Surface* source = wrap_frame(frame.shown());
    if (!source) {
      errors.push_back(std::string("cannot read the panel's frame: ") + SDL_GetError());
      return;
    }
    const int sw = surface_->w, sh = surface_->h;
    // The overlays' renderer leaves its last clip on the surface.
    SDL_SetClipRect(surface_, nullptr);
    std::vector<ScreenRect> out;
    // A moved box shifts every panel pixel and a new frame size changes the bars, so the changed
    // rectangles would no longer cover the difference.
    const bool whole = whole_ || box.x != last_box_.x || box.y != last_box_.y || frame.width() != last_width_ ||
                       frame.height() != last_height_;
    if (whole) {
      restore(source, box, {0, 0, sw, sh});
      out.push_back({0, 0, sw, sh});
    } else {
      for (const PanelView::Rect& r : changed) {
        // Frame pixels become window pixels by adding the box's corner: with the box at (40, 0), a
        // change at (10, 20) lands at (50, 20).
        const ScreenRect s = clipped({r.x + box.x, r.y + box.y, r.w, r.h}, sw, sh);
        if (s.empty()) continue;
        SDL_Rect from{r.x, r.y, r.w, r.h}, to = sdl_rect(s);
        SDL_BlitSurface(source, &from, surface_, &to);
        out.push_back(s);
      }
    }

    // The overlays blend over the panel: wherever they stood or stand, the
    // panel is laid afresh beneath them before they are drawn again.
    std::vector<ScreenRect> beneath = overlay_rects_;
    for (const ScreenRect& r : overlays.rects) beneath.push_back(clipped(r, sw, sh));
    // The overlays are drawn again when everything was, when they look different, or when a copied
    // rectangle has just painted over part of one. Otherwise they still stand on the surface and
    // are left alone.
    bool redraw = whole || overlays.changed;
    for (size_t i = 0; !redraw && i < out.size(); ++i)
      for (const ScreenRect& b : beneath) redraw = redraw || out[i].intersects(b);
    // After a whole restore the panel already lies fresh everywhere, so only a partial update
    // needs this.
    if (redraw && !whole) {
      for (const ScreenRect& b : beneath) {
        if (b.empty()) continue;
        restore(source, box, b);
        out.push_back(b);
      }
    }
    if (redraw && overlays.render && !overlays.rects.empty()) {
      overlays.render();
      // SDL renderers queue their commands; the flush puts the overlays into the surface before it
      // is read for a picture or sent to the screen.
      SDL_RenderFlush(overlay_);
      SDL_SetClipRect(surface_, nullptr);
    }
    // Without a redraw the earlier overlays are still on the surface, so their places must stay
    // remembered for the next repair.
    if (redraw) {
      overlay_rects_.clear();
      for (const ScreenRect& r : overlays.rects) overlay_rects_.push_back(clipped(r, sw, sh));
    }
    // Frees only SDL's wrapper; the pixels remain Cairo's.
    SDL_FreeSurface(source);

    for (const std::string& path : pictures) {
      std::string error;
      if (!write_window_surface_png(surface_, path, error)) errors.push_back(error);
    }
    // When nothing was touched, nothing is sent.
    if (!out.empty()) {
      std::vector<SDL_Rect> rects;
      rects.reserve(out.size());
      for (const ScreenRect& r : out) rects.push_back(sdl_rect(r));
      DriverAllocations drivers;
      if (whole) SDL_UpdateWindowSurface(window_);
      else SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    }
    whole_ = false;
    last_box_ = box;
    last_width_ = frame.width();
    last_height_ = frame.height();
  }

 private:
  // Lays the bars and the panel afresh inside `r`.
  void restore(SDL_Surface* source, const Letterbox& box, const ScreenRect& r) {
    const SDL_Rect area = sdl_rect(r);
    SDL_FillRect(surface_, &area, SDL_MapRGB(surface_->format, LetterboxColour.r, LetterboxColour.g, LetterboxColour.b));
    const ScreenRect panel{box.x, box.y, source->w, source->h};
    if (!panel.intersects(r)) return;
    const int x0 = std::max(r.x, panel.x), y0 = std::max(r.y, panel.y);
    const int x1 = std::min(r.x + r.w, panel.x + panel.w), y1 = std::min(r.y + r.h, panel.y + panel.h);
    // The overlap is counted from the panel's corner in the source and from the window's in the
    // target: with the box at (40, 0) and `r` {30, 0, 50, 20}, a large panel is read from {0, 0,
    // 40, 20} and laid at {40, 0, 40, 20}; the 10 columns to the left stay bar.
    SDL_Rect from{x0 - box.x, y0 - box.y, x1 - x0, y1 - y0}, to{x0, y0, x1 - x0, y1 - y0};
    SDL_BlitSurface(source, &from, surface_, &to);
  }

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  SDL_Renderer* overlay_ = nullptr;
  bool whole_ = true;
  Letterbox last_box_;
  int last_width_ = 0, last_height_ = 0;
  std::vector<ScreenRect> overlay_rects_;  // where the overlays were drawn last
};

// Looks for the words anywhere in the driver's text, case included, since versions and other
// details may surround them. A null text counts as no match.
bool names_software_rasteriser(const char* gl_renderer) {
  if (!gl_renderer) return false;
  for (const char* word : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
    if (std::strstr(gl_renderer, word)) return true;
  return false;
}

}  // namespace

std::string choose_presentation() {
  if (const char* asked = std::getenv("PANEL_PRESENT")) {
    // Any other value is ignored and the probe below decides.
    if (std::strcmp(asked, "surface") == 0 || std::strcmp(asked, "renderer") == 0) return asked;
  }
  // A hidden window tries the renderer SDL would pick: a software renderer,
  // or OpenGL drawn by Mesa's software rasteriser, means no graphics driver.
  DriverAllocations drivers;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (!probe) return "surface";
  // The answer stands unless the probe proves acceleration, so a failure to create the renderer
  // also leads to the surface.
  std::string kind = "surface";
  if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0;
    bool rasterised = false;
    // The prefix takes in SDL's "opengl" as well as its "opengles2" renderer.
    if (!software && std::strncmp(info.name, "opengl", 6) == 0) {
      // The renderer's context is current: ask it who draws.
      using GetString = const unsigned char* (*)(unsigned);
      constexpr unsigned GlRenderer = 0x1F01;
      if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
        rasterised = names_software_rasteriser(reinterpret_cast<const char*>(get(GlRenderer)));
    }
    if (!software && !rasterised) kind = "renderer";
    SDL_DestroyRenderer(r);
  }
  SDL_DestroyWindow(probe);
  return kind;
}

// Every kind other than "surface" gets the renderer.
std::unique_ptr<Presenter> make_presenter(SDL_Window* window, const std::string& kind) {
  if (kind == "surface") return std::make_unique<SurfacePresenter>(window);
  return std::make_unique<RendererPresenter>(window);
}

}  // namespace panel
