#include "panel_view_pictures.h"

#include <algorithm>
#include <cmath>

namespace panel::serve {

namespace {

// A picture of the running panel as every view draws it (its unchanging
// layers composed once, only what changed redrawn), at the window's
// lighting as it goes.
class ViewPicture final : public PanelPicture {
 public:
  ViewPicture(PanelView& view, std::vector<std::string> gauges, double scale)
      : view_(view), picture_(view.panel(), {.scale = scale, .lighting = view.lighting(), .gauges = std::move(gauges)}) {}
  int width_px() const override { return picture_.frame_width(); }
  int height_px() const override { return picture_.frame_height(); }
  const uint8_t* pixels() const override { return cairo_image_surface_get_data(picture_.frame()); }
  int stride() const override { return cairo_image_surface_get_stride(picture_.frame()); }

  std::vector<Rect> draw() override {
    if (!(view_.lighting() == picture_.lighting())) picture_.set_lighting(view_.lighting());
    std::vector<Rect> out;
    for (const panel::PanelPicture::Rect& r : picture_.draw()) out.push_back({r.x, r.y, r.w, r.h});
    cairo_surface_flush(picture_.frame());
    return out;
  }

 private:
  PanelView& view_;
  panel::PanelPicture picture_;
};

}  // namespace

PanelViewPictures::PanelViewPictures(PanelView& view, PanelDesign design) : view_(view), design_(std::move(design)) {}

std::vector<PlacedGauge> PanelViewPictures::gauges() const {
  std::vector<PlacedGauge> out;
  for (const auto& p : view_.gauges()) out.push_back({p->placement.module, {p->x, p->y, p->width, p->height}});
  return out;
}

std::unique_ptr<PanelPicture> PanelViewPictures::picture(const PanelBox&, const std::vector<size_t>& only, double scale) {
  // The box of a set of gauges is the one they cover, as the panel's own
  // picture of them lays itself out.
  std::vector<std::string> names;
  for (size_t i : only)
    if (i < view_.gauges().size()) names.push_back(view_.gauges()[i]->placement.module);
  return std::make_unique<ViewPicture>(view_, std::move(names), scale);
}

void PanelViewPictures::press(double x, double y) { view_.press(x * view_.scale(), y * view_.scale()); }
void PanelViewPictures::release() { view_.release(); }
std::string PanelViewPictures::tooltip_at(double x, double y) const { return view_.tooltip_at(x * view_.scale(), y * view_.scale()); }

}  // namespace panel::serve
