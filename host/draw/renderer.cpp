#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panel {

namespace {

// Night lighting: the panel itself falls dark, what the panel lights
// illuminate takes their warm white, and bright elements keep full colour.
constexpr double NightPanel[3] = {0.16, 0.16, 0.19};
constexpr double NightLuminous[3] = {0.96, 0.88, 0.74};

void set_rgb(cairo_t* cr, uint32_t rgb, const double* tint = nullptr) {
  double c[3] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  if (tint)
    for (int i = 0; i < 3; ++i) c[i] *= tint[i];
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
}

}  // namespace

GaugeRenderer::GaugeRenderer(const ModuleFile& module, double scale) : module_(module), scale_(scale > 0 ? scale : 1.0) {}

GaugeRenderer::~GaugeRenderer() {
  for (auto& [key, s] : surfaces_) cairo_surface_destroy(s);
  for (auto& [key, f] : fonts_) cairo_font_face_destroy(f);
}

int GaugeRenderer::width_px() const { return int(std::ceil(module_.background_size().width * scale_ - 1e-9)); }
int GaugeRenderer::height_px() const { return int(std::ceil(module_.background_size().height * scale_ - 1e-9)); }

GaugeRenderer::Tint GaugeRenderer::tint_for(uint32_t flags, Lighting lighting) const {
  if (lighting == Lighting::Day || (flags & frame::ImageFlags::Bright)) return Tint::Day;
  return (flags & frame::ImageFlags::Luminous) ? Tint::NightLuminous : Tint::NightPanel;
}

cairo_surface_t* GaugeRenderer::prepared(int32_t id, bool transparent, Tint tint) {
  auto key = std::make_tuple(id, transparent, tint);
  if (auto it = surfaces_.find(key); it != surfaces_.end()) return it->second;
  const Bitmap* b = module_.bitmap(id);
  if (!b) return surfaces_[key] = nullptr;
  const double* factor = tint == Tint::NightPanel ? NightPanel : tint == Tint::NightLuminous ? NightLuminous : nullptr;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->width, b->height);
  unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < b->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < b->width; ++x) {
      uint32_t c = b->at(x, y);
      if (c == 0 && transparent) {
        row[x] = 0;
        continue;
      }
      if (factor) {
        uint32_t r = uint32_t(((c >> 16) & 0xFF) * factor[0] + 0.5), g = uint32_t(((c >> 8) & 0xFF) * factor[1] + 0.5),
                 bl = uint32_t((c & 0xFF) * factor[2] + 0.5);
        c = r << 16 | g << 8 | bl;
      }
      row[x] = 0xFF000000u | c;
    }
  }
  cairo_surface_mark_dirty(source);
  cairo_surface_t* result = source;
  if (scale_ != 1.0) {
    const int w = std::max(1, int(std::lround(b->width * scale_)));
    const int h = std::max(1, int(std::lround(b->height * scale_)));
    result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(result);
    cairo_scale(cr, double(w) / b->width, double(h) / b->height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), scale_ > 1.0 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
  }
  return surfaces_[key] = result;
}

cairo_font_face_t* GaugeRenderer::font(const char* face, uint32_t weight) {
  auto key = std::make_pair(std::string(face), weight >= 600);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Face names resolve through fontconfig: "Courier New" finds a metric-compatible monospace face.
  cairo_font_face_t* f = cairo_toy_font_face_create(face[0] ? face : "monospace", CAIRO_FONT_SLANT_NORMAL,
                                                    key.second ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  return fonts_[key] = f;
}

void GaugeRenderer::draw_string(cairo_t* cr, const ElementDescription& e, const ElementDisplay& d, Lighting lighting) {
  const StringStyle& s = e.string;
  const double* tint = nullptr;
  if (tint_for(e.image_flags, lighting) == Tint::NightPanel) tint = NightPanel;
  else if (tint_for(e.image_flags, lighting) == Tint::NightLuminous) tint = NightLuminous;
  const double x = e.position.x * scale_, y = e.position.y * scale_;
  const double w = s.box.width * scale_, h = s.box.height * scale_;
  cairo_rectangle(cr, x, y, w, h);
  set_rgb(cr, s.background_rgb, tint);
  cairo_fill(cr);
  if (d.text.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_set_font_face(cr, font(s.font_face.c_str(), s.font_weight));
  // The em size that fits the declared number of characters into the box.
  cairo_set_font_size(cr, 1.0);
  cairo_text_extents_t unit;
  cairo_text_extents(cr, "0", &unit);
  const double advance = unit.x_advance > 0 ? unit.x_advance : 0.6;
  const double em = std::min(h * 0.9, w / (std::max<uint32_t>(1, s.max_chars) * advance));
  cairo_set_font_size(cr, em);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, d.text.c_str(), &te);
  double pen = x + (w - te.x_advance) / 2;
  const double baseline = y + h / 2 + (fe.ascent - fe.descent) / 2;
  char one[2] = {0, 0};
  for (size_t i = 0; i < d.text.size(); ++i) {
    bool lit = false;
    for (auto [first, last] : d.highlight)
      if (int(i) >= first && int(i) <= last) lit = true;
    set_rgb(cr, lit ? s.highlight_rgb : s.foreground_rgb, tint);
    one[0] = d.text[i];
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, one);
    cairo_text_extents_t ce;
    cairo_text_extents(cr, one, &ce);
    pen += ce.x_advance;
  }
  cairo_restore(cr);
}

void GaugeRenderer::draw(cairo_t* cr, const std::vector<ElementDisplay>& display, Lighting lighting) {
  const auto& elements = module_.descriptions();
  for (size_t i = 0; i < display.size() && i < elements.size(); ++i) {
    const ElementDisplay& d = display[i];
    if (!d.drawn) continue;
    const ElementDescription* e = &elements[i];
    const bool transparent = (e->image_flags & frame::ImageFlags::Transparent) != 0;
    const Tint tint = tint_for(e->image_flags, lighting);
    const double x = e->position.x * scale_, y = e->position.y * scale_;
    switch (d.kind) {
      case frame::ElementKind::StaticImage:
        if (cairo_surface_t* s = prepared(e->resource_id, transparent, tint)) {
          cairo_set_source_surface(cr, s, x, y);
          cairo_paint(cr);
        }
        break;
      case frame::ElementKind::Icon:
        if (!d.state) break;
        if (cairo_surface_t* s = prepared(e->resource_id + *d.state, transparent, tint)) {
          cairo_set_source_surface(cr, s, x, y);
          cairo_paint(cr);
        }
        break;
      case frame::ElementKind::Needle:
        if (cairo_surface_t* s = prepared(e->resource_id, transparent, tint)) {
          cairo_save(cr);
          cairo_translate(cr, x, y);
          // Needle bitmaps point to the right; the angle is measured from straight up.
          cairo_rotate(cr, (d.angle_deg - 90.0) * M_PI / 180.0);
          cairo_set_source_surface(cr, s, -e->pivot.x * scale_, -e->pivot.y * scale_);
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
          cairo_paint(cr);
          cairo_restore(cr);
        }
        break;
      case frame::ElementKind::String:
        draw_string(cr, *e, d, lighting);
        break;
      case frame::ElementKind::MovingImage: {
        cairo_surface_t* strip = prepared(e->resource_id, transparent, tint);
        cairo_surface_t* window = prepared(e->resource_id + frame::MovingImageMaskOffset, true, Tint::Day);
        if (!strip || !window) break;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_push_group(cr);
        cairo_set_source_surface(cr, strip, -d.offset_x * scale_, -d.offset_y * scale_);
        cairo_paint(cr);
        cairo_pop_group_to_source(cr);
        cairo_mask_surface(cr, window, 0, 0);
        cairo_restore(cr);
        break;
      }
    }
  }
}

bool write_gauge_png(const ModuleFile& module, const std::vector<ElementDisplay>& display, double scale, Lighting lighting,
                     int64_t backdrop, const std::string& path, std::string& error) {
  GaugeRenderer renderer(module, scale);
  const int w = std::max(1, renderer.width_px()), h = std::max(1, renderer.height_px());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  if (backdrop >= 0) {
    set_rgb(cr, uint32_t(backdrop));
    cairo_paint(cr);
  }
  renderer.draw(cr, display, lighting);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = path + ": cannot write the picture (" + cairo_status_to_string(status) + ")";
    return false;
  }
  return true;
}

}  // namespace panel
