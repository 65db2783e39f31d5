#include "panel_view_pictures.h"

#include <algorithm>
#include <cmath>

namespace panel::serve {

namespace {

class ViewPicture final : public PanelPicture {
 public:
  ViewPicture(PanelView& view, const PanelDesign& design, const PanelBox& box, std::vector<size_t> only, double scale)
      : view_(view), design_(design), only_(std::move(only)), scale_(scale) {
    // The picture's device pixels line up with the whole panel's at this
    // scale, so a part of the panel is a crop of the whole, pixel for pixel.
    x0_ = int(std::floor(box.x * scale));
    y0_ = int(std::floor(box.y * scale));
    w_ = std::max(1, int(std::ceil((box.x + box.width) * scale)) - x0_);
    h_ = std::max(1, int(std::ceil((box.y + box.height) * scale)) - y0_);
    frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_);
    background_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_);
  }
  ~ViewPicture() override {
    cairo_surface_destroy(frame_);
    cairo_surface_destroy(background_);
  }
  int width_px() const override { return w_; }
  int height_px() const override { return h_; }
  const uint8_t* pixels() const override { return cairo_image_surface_get_data(frame_); }
  int stride() const override { return cairo_image_surface_get_stride(frame_); }

  std::vector<Rect> draw() override {
    const auto& placed = view_.gauges();
    bool everything = !valid_ || !(view_.lighting() == lighting_) || slots_.size() != placed.size();
    if (!valid_ || !(view_.lighting() == lighting_)) {
      lighting_ = view_.lighting();
      paint_background();
    }
    slots_.resize(placed.size());
    std::vector<Rect> dirty;
    for (size_t i = 0; i < placed.size(); ++i) {
      const PanelView::Placed& p = *placed[i];
      Slot& s = slots_[i];
      if (!shown(i)) continue;
      if (s.module != p.module.get() || !s.renderer) {
        // A new module in the place (a reload), or the first draw.
        s.module = p.module.get();
        s.renderer.reset();
        if (p.module) {
          const frame::Size bg = p.module->background_size();
          s.renderer = std::make_unique<GaugeRenderer>(*p.module, bg.width > 0 ? p.width * scale_ / bg.width : scale_);
        }
        s.version = UINT64_MAX;
        everything = true;
      }
      if (s.version != p.gauge->display_version() || s.failed != p.gauge->failed()) dirty.push_back(rect_of(p));
    }
    if (everything) dirty.assign(1, Rect{0, 0, w_, h_});
    if (dirty.empty()) return dirty;
    cairo_surface_flush(frame_);
    cairo_t* cr = cairo_create(frame_);
    for (const Rect& d : dirty) {
      cairo_save(cr);
      cairo_rectangle(cr, d.x, d.y, d.w, d.h);
      cairo_clip(cr);
      cairo_set_source_surface(cr, background_, 0, 0);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      for (size_t i = 0; i < placed.size(); ++i)
        if (shown(i)) draw_gauge(cr, *placed[i], slots_[i], d);
      cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame_);
    for (size_t i = 0; i < placed.size(); ++i) {
      slots_[i].version = placed[i]->gauge->display_version();
      slots_[i].failed = placed[i]->gauge->failed();
    }
    valid_ = true;
    // Clipped to the picture: a gauge of the set may stand partly outside a box given smaller.
    std::vector<Rect> out;
    for (Rect d : dirty) {
      const int x1 = std::min(d.x + d.w, w_), y1 = std::min(d.y + d.h, h_);
      d.x = std::max(0, d.x);
      d.y = std::max(0, d.y);
      d.w = x1 - d.x;
      d.h = y1 - d.y;
      if (!d.empty()) out.push_back(d);
    }
    return out;
  }

 private:
  struct Slot {
    const ModuleRecord* module = nullptr;
    std::unique_ptr<GaugeRenderer> renderer;
    uint64_t version = UINT64_MAX;
    bool failed = false;
  };

  bool shown(size_t i) const { return only_.empty() || std::find(only_.begin(), only_.end(), i) != only_.end(); }

  // As PanelView::device_rect, in this picture's pixels.
  Rect rect_of(const PanelView::Placed& p) const {
    const int x0 = int(std::floor(p.x * scale_)), y0 = int(std::floor(p.y * scale_));
    const int x1 = int(std::ceil((p.x + p.width) * scale_)), y1 = int(std::ceil((p.y + p.height) * scale_));
    return {x0 - x0_, y0 - y0_, x1 - x0, y1 - y0};
  }

  void paint_background() {
    cairo_t* cr = cairo_create(background_);
    const uint32_t c = design_.colour;
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_translate(cr, -x0_, -y0_);
    cairo_scale(cr, scale_, scale_);
    if (design_.paint_background) design_.paint_background(cr);
    cairo_destroy(cr);
    if (lighting_.night) {
      cairo_t* dim = cairo_create(background_);
      darken_for_night(dim, lighting_);
      cairo_destroy(dim);
    }
    valid_ = false;
  }

  void draw_gauge(cairo_t* cr, const PanelView::Placed& p, const Slot& s, const Rect& clip) {
    const Rect r = rect_of(p);
    const int x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const int x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    if (x1 <= x0 || y1 <= y0) return;
    // Each gauge with a Cairo context of its own, inside its own place.
    cairo_t* g = cairo_create(cairo_get_target(cr));
    cairo_rectangle(g, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(g);
    cairo_translate(g, p.x * scale_ - x0_, p.y * scale_ - y0_);
    if (p.gauge->failed() || !s.renderer) draw_failed(g, p);
    else s.renderer->draw(g, p.gauge->display(), lighting_);
    cairo_destroy(g);
  }

  // A stopped gauge's place, marked as the window marks it. (The window's
  // view stops a gauge whose drawing fails; a picture only shows it.)
  void draw_failed(cairo_t* cr, const PanelView::Placed& p) const {
    const double w = p.width * scale_, h = p.height * scale_;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgb(cr, 0.12, 0.05, 0.05);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.85, 0.12, 0.1);
    cairo_set_line_width(cr, std::max(1.0, 2 * scale_));
    const double inset = std::max(1.0, scale_);
    cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
    cairo_move_to(cr, inset, inset);
    cairo_line_to(cr, w - inset, h - inset);
    cairo_move_to(cr, w - inset, inset);
    cairo_line_to(cr, inset, h - inset);
    cairo_stroke(cr);
  }

  PanelView& view_;
  const PanelDesign& design_;
  std::vector<size_t> only_;
  double scale_;
  int x0_ = 0, y0_ = 0, w_ = 1, h_ = 1;
  cairo_surface_t* frame_ = nullptr;
  cairo_surface_t* background_ = nullptr;
  Lighting lighting_ = Lighting::Day;
  bool valid_ = false;
  std::vector<Slot> slots_;
};

}  // namespace

PanelViewPictures::PanelViewPictures(PanelView& view, PanelDesign design) : view_(view), design_(std::move(design)) {}

std::vector<PlacedGauge> PanelViewPictures::gauges() const {
  std::vector<PlacedGauge> out;
  for (const auto& p : view_.gauges()) out.push_back({p->placement.module, {p->x, p->y, p->width, p->height}});
  return out;
}

std::unique_ptr<PanelPicture> PanelViewPictures::picture(const PanelBox& box, const std::vector<size_t>& only, double scale) {
  return std::make_unique<ViewPicture>(view_, design_, box, only, scale);
}

void PanelViewPictures::press(double x, double y) { view_.press(x * view_.scale(), y * view_.scale()); }
void PanelViewPictures::release() { view_.release(); }
std::string PanelViewPictures::tooltip_at(double x, double y) const { return view_.tooltip_at(x * view_.scale(), y * view_.scale()); }

}  // namespace panel::serve
