/*
 * Works out which device-pixel rectangles of a gauge differ from its last recorded display, and
 * redraws the gauge within them. A caller asks changes(), draws each rectangle with draw_on() or
 * draw_over(), then passes the same display to drawn(), which later comparisons start from.
 * draw_on() keeps the leading elements in a cached surface and checks it against a record of its
 * own, base_display_, so the cache does not depend on drawn() or forget(). changes() and widen()
 * share boxes_ as scratch space.
 */
#include "gauge_layers.h"

#include <algorithm>

namespace panel {

namespace {

using Rect = GaugeLayers::Rect;

// The tests are strict: rectangles that only share an edge do not meet.
bool meet(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

Rect bounds(const Rect& a, const Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Returns false for an empty intersection and leaves `out` as it was; clipped_context() relies on
// that to get an empty clip.
bool cut(const Rect& r, const Rect& to, Rect& out) {
  const int x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
  const int x1 = std::min(r.x + r.width, to.x + to.width), y1 = std::min(r.y + r.height, to.y + to.height);
  if (x1 <= x0 || y1 <= y0) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

double area(const Rect& r) { return double(r.width) * double(r.height); }

// Rectangles that overlap, or lie so close that one covering both costs
// little more, are drawn as one.
void merge(std::vector<Rect>& rects) {
  // Starts over after each join, because the larger rectangle may now lie close to one already
  // passed. A join removes one rectangle, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const Rect b = bounds(rects[i], rects[j]);
        // Two 10 by 10 squares side by side, 2 pixels apart, have bounds of 220 against a limit of
        // 1.25 * 200 + 64 = 314 and are joined; 30 pixels apart the bounds are 500 and they stay
        // separate.
        if (area(b) > 1.25 * (area(rects[i]) + area(rects[j])) + 64) continue;
        rects[i] = b;
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        merged = true;
      }
  }
}

}  // namespace

// unchanging_ is read from renderer_, which must therefore stay declared before it.
GaugeLayers::GaugeLayers(const ModuleRecord& module, double gauge_scale, double origin_x, double origin_y, Rect place)
    : renderer_(module, gauge_scale), origin_x_(origin_x), origin_y_(origin_y), place_(place),
      unchanging_(renderer_.unchanging_elements()) {}

GaugeLayers::~GaugeLayers() {
  if (base_) cairo_surface_destroy(base_);
}

std::vector<Rect> GaugeLayers::changes(const std::vector<ElementDisplay>& display) {
  if (!have_drawn_ || display.size() != drawn_.size()) return {place_};
  boxes_.clear();
  for (size_t i = 0; i < display.size(); ++i) {
    if (renderer_.draws_alike(i, drawn_[i], display[i])) continue;
    // A change under the unchanging layer makes it again, over the whole place.
    if (i < unchanging_) return {place_};
    renderer_.element_boxes(i, drawn_[i], origin_x_, origin_y_, boxes_);
    renderer_.element_boxes(i, display[i], origin_x_, origin_y_, boxes_);
  }
  // Copied out of boxes_ here, because widen() clears it.
  std::vector<Rect> rects;
  for (const Rect& b : boxes_)
    if (Rect r; cut(b, place_, r)) rects.push_back(r);
  if (rects.empty()) return rects;
  merge(rects);
  if (!widen(display, rects)) return {place_};
  return rects;
}

bool GaugeLayers::widen(const std::vector<ElementDisplay>& display, std::vector<Rect>& rects) {
  // What each string box and needle covers, within the place: a rectangle that meets one holds it whole.
  std::vector<Rect> reaches;
  for (size_t i = unchanging_; i < display.size(); ++i) {
    const bool box = renderer_.fills_box(i), turned = renderer_.turns(i, display[i]);
    if (!box && !turned) continue;
    // Of a needle, where it is drawn now.
    boxes_.clear();
    renderer_.element_boxes(i, display[i], origin_x_, origin_y_, boxes_);
    if (boxes_.empty()) continue;
    Rect e = boxes_[0];
    for (const Rect& b : boxes_) e = bounds(e, b);
    if (Rect r; cut(e, place_, r)) reaches.push_back(r);
  }
  // Growing over one reach can bring another into contact, so the rounds repeat. With a rectangle
  // spanning x 0 to 10 and reaches 18 to 30 and 8 to 20, in that order, round one grows it to 20,
  // round two to 30, and round three changes nothing. True is returned only after such a quiet
  // round, so what merge() joined has been checked too.
  for (int round = 0; round < 32; ++round) {
    bool widened = false;
    for (Rect& r : rects)
      for (const Rect& reach : reaches)
        if (meet(r, reach) && !contains(r, reach)) {
          r = bounds(r, reach);
          widened = true;
        }
    if (!widened) return true;
    merge(rects);
  }
  return false;
}

void GaugeLayers::drawn(const std::vector<ElementDisplay>& display) {
  drawn_ = display;
  have_drawn_ = true;
}

cairo_t* GaugeLayers::clipped_context(cairo_surface_t* target, const Rect& clip) const {
  cairo_t* cr = cairo_create(target);
  // A gauge draws inside its own place only (a needle never pokes out).
  Rect r{0, 0, 0, 0};
  cut(clip, place_, r);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  return cr;
}

cairo_status_t GaugeLayers::draw_over(cairo_surface_t* target, const Rect& clip, const std::vector<ElementDisplay>& display,
                                      Lighting lighting) {
  cairo_t* cr = clipped_context(target, clip);
  // The clip was set before this shift, so its edges stay on whole device pixels even where the
  // origin is fractional.
  cairo_translate(cr, origin_x_, origin_y_);
  renderer_.draw(cr, display, lighting);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

cairo_status_t GaugeLayers::compose_base(cairo_surface_t* under, const std::vector<ElementDisplay>& display,
                                         Lighting lighting) {
  if (!base_) {
    base_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, place_.width), std::max(1, place_.height));
    // Its pixels stand where the place's stand in the frame: the same
    // coordinates draw the same pixels into either.
    cairo_surface_set_device_offset(base_, -place_.x, -place_.y);
  }
  cairo_t* cr = cairo_create(base_);
  cairo_set_source_surface(cr, under, 0, 0);
  // SOURCE replaces what an earlier composition left, alpha included, so a rebuilt layer keeps no
  // trace of the old one.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, origin_x_, origin_y_);
  renderer_.draw(cr, display, lighting, {.first = 0, .last = unchanging_});
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(base_);
  // A failed layer is dropped, so that the next draw_on() composes it anew instead of blitting it.
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(base_);
    base_ = nullptr;
    return status;
  }
  base_display_.assign(display.begin(), display.begin() + std::ptrdiff_t(std::min(unchanging_, display.size())));
  return status;
}

cairo_status_t GaugeLayers::draw_on(cairo_surface_t* target, cairo_surface_t* under, const Rect& clip,
                                    const std::vector<ElementDisplay>& display, Lighting lighting) {
  // Only the leading elements are compared. A change of `under` or `lighting` goes unnoticed here,
  // so both must stay the same for as long as the layer is kept.
  bool base_current = base_ && base_display_.size() == std::min(unchanging_, display.size());
  for (size_t i = 0; base_current && i < base_display_.size(); ++i)
    base_current = renderer_.draws_alike(i, base_display_[i], display[i]);
  if (!base_current) {
    if (const cairo_status_t status = compose_base(under, display, lighting); status != CAIRO_STATUS_SUCCESS) return status;
  }
  Rect within{0, 0, 0, 0};
  if (!cut(clip, place_, within)) return CAIRO_STATUS_SUCCESS;
  cairo_t* cr = clipped_context(target, within);
  cairo_set_source_surface(cr, base_, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_translate(cr, origin_x_, origin_y_);
  renderer_.draw(cr, display, lighting, {.first = unchanging_}, &within, origin_x_, origin_y_);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

}  // namespace panel
