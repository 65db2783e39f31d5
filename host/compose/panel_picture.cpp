/*
 * Keeps a bitmap of a running panel up to date by redrawing only what changed, and routes the
 * mouse from that bitmap to the gauges under it. Laying out fixes the covered area, paints the
 * background and builds a state entry for each gauge shown, index for index with the gauge list; a
 * new scale, lighting, arrangement or module goes through it again. A draw first catches up with
 * the panel, then compares display versions to find the gauges to redraw, and files the changed
 * rectangles under a new frame version, from which consumers learn what to fetch.
 */
#include "panel_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/load/regular_file.h"
#include "host/panel/layout.h"

namespace panel {

struct PanelPicture::Shown {
  std::unique_ptr<GaugeLayers> layers;  // null for a place with no module (a refused replacement)
  uint64_t generation = 0;
  uint64_t drawn_version = UINT64_MAX;
  bool drawn_failed = false;
  // Its drawing failed within a changed part of its place only: the whole
  // place is drawn as failed at the next draw.
  bool failed_while_drawn = false;
  Rect rect{0, 0, 0, 0};
  // No gauge shown before it meets its place, so its unchanging layer may
  // be composed over the panel's paint alone.
  bool alone_below = true;
  std::vector<size_t> above;  // the gauges shown after it whose places meet its own
};

namespace {

// Places that only share an edge do not meet: 0 to 10 and 10 to 20 can be drawn independently.
bool meet(const PanelPicture::Rect& a, const PanelPicture::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

cairo_rectangle_int_t to_cairo(const PanelPicture::Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Fills the rectangle from `source` (a surface the size of the target).
void blit(cairo_surface_t* target, cairo_surface_t* source, const cairo_rectangle_int_t& r) {
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, source, 0, 0);
  // Replaces the target's pixels, alpha included; the default operator would blend a translucent
  // source with what was there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}

}  // namespace

PanelPicture::PanelPicture(RunningPanel& panel, PictureOptions options) : panel_(panel), options_(std::move(options)) {
  // Written as a negation so that NaN falls back to 1 as well.
  if (!(options_.scale > 0)) options_.scale = 1.0;
  arrangement_ = panel_.arrangement();
  choose_gauges();
  lay_out();
}

PanelPicture::~PanelPicture() {
  if (background_) cairo_surface_destroy(background_);
  if (frame_) cairo_surface_destroy(frame_);
}

// A name matches either the module name in the placement or the file name of the module's path
// without its extension. When not strict, the checking loop runs over an empty list, so an
// unmatched name just selects nothing. The result follows the panel's order, not the order of the
// names, because drawing and hit testing take a later gauge to lie on top.
void PanelPicture::choose_gauges(bool strict) {
  shown_.clear();
  for (const std::string& name : strict ? options_.gauges : std::vector<std::string>{}) {
    const bool found = std::any_of(panel_.gauges().begin(), panel_.gauges().end(), [&](const auto& p) {
      return p->placement.module == name || std::filesystem::path(p->path).stem() == name;
    });
    if (!found) throw LayoutError("no gauge on the panel is placed from the module \"" + one_line(name) + "\"");
  }
  for (const auto& p : panel_.gauges()) {
    const bool wanted = options_.gauges.empty() || std::any_of(options_.gauges.begin(), options_.gauges.end(), [&](const std::string& n) {
                          return p->placement.module == n || std::filesystem::path(p->path).stem() == n;
                        });
    if (wanted) shown_.push_back(p.get());
  }
}

void PanelPicture::check_size(double scale) const {
  if (std::string problem = picture_size_problem(area_.width * scale, area_.height * scale); !problem.empty()) {
    char size[96];
    std::snprintf(size, sizeof size, "the panel of %.0f x %.0f panel pixels at scale %g is ", area_.width, area_.height, scale);
    throw LayoutError(size + problem);
  }
}

// Rebuilds what depends on the scale, the origin or the lighting. The size is checked before the
// surfaces are replaced, so a refused size leaves the old bitmaps standing. state_ is refilled in
// step with shown_, since the draws index both with the same number.
void PanelPicture::lay_out() {
  const double s = options_.scale;
  if (whole_panel()) {
    area_ = {0, 0, panel_.width(), panel_.height()};
    check_size(s);
    origin_x_ = origin_y_ = 0;
    width_ = std::max(1, int(std::lround(area_.width * s)));
    height_ = std::max(1, int(std::lround(area_.height * s)));
  } else {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const PlacedGauge* p : shown_) {
      x0 = std::min(x0, p->x), y0 = std::min(y0, p->y);
      x1 = std::max(x1, p->x + p->width), y1 = std::max(y1, p->y + p->height);
    }
    area_ = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    check_size(s);
    // On the whole panel's pixel grid, so the gauges fall on the same pixels
    // as in a picture of the whole panel.
    origin_x_ = int(std::floor(x0 * s));
    origin_y_ = int(std::floor(y0 * s));
    // Rounding outwards takes in pixels covered only in part: a box from 10.5 to 20.2 at scale 1
    // starts at pixel 10, ends before 21 and is 11 wide.
    width_ = std::max(1, int(std::ceil(x1 * s)) - origin_x_);
    height_ = std::max(1, int(std::ceil(y1 * s)) - origin_y_);
  }
  if (background_) cairo_surface_destroy(background_);
  if (frame_) cairo_surface_destroy(frame_);
  background_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cairo_t* cr = cairo_create(background_);
  const PanelDesign& design = panel_.design();
  const uint32_t c = design.colour;
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  cairo_paint(cr);
  // The origin is in device pixels, so the shift is set before the scale. Panel point 100 at scale
  // 2 with an origin of 50 then lands on 200 - 50 = 150.
  cairo_translate(cr, -origin_x_, -origin_y_);
  cairo_scale(cr, s, s);
  if (design.paint_background) design.paint_background(cr);
  cairo_destroy(cr);
  if (options_.lighting.night) {
    // The panel's own paint falls dark at night like every unlit surface.
    cairo_t* dim = cairo_create(background_);
    darken_for_night(dim, options_.lighting);
    cairo_destroy(dim);
  }
  cairo_surface_flush(background_);

  state_.clear();
  for (const PlacedGauge* p : shown_) {
    auto st = std::make_unique<Shown>();
    st->generation = p->generation;
    st->rect = device_rect(*p);
    if (p->module) {
      const frame::Size bg = p->module->background_size();
      // Taken from the width alone: a place 400 wide at scale 2 over a background 200 wide gives
      // 4. Without a module the layers stay null, and the place is drawn as failed.
      const double gauge_scale = bg.width > 0 ? p->width * s / bg.width : s;
      st->layers = std::make_unique<GaugeLayers>(*p->module, gauge_scale, p->x * s - origin_x_, p->y * s - origin_y_,
                                                 to_cairo(st->rect));
    }
    state_.push_back(std::move(st));
  }
  // An overlapping pair is noted on both sides: the lower gauge lists the upper one, and the upper
  // one loses alone_below. A gauge with neither mark can be redrawn without touching the others.
  for (size_t i = 0; i < state_.size(); ++i)
    for (size_t j = i + 1; j < state_.size(); ++j)
      if (meet(state_[i]->rect, state_[j]->rect)) {
        state_[i]->above.push_back(j);
        state_[j]->alone_below = false;
      }
  // The new frame is still blank, so the next draw has to paint all of it, whatever the display
  // versions say.
  frame_valid_ = false;
}

void PanelPicture::set_scale(double scale) {
  if (!(scale > 0) || scale == options_.scale) return;
  // Tested before the scale is stored, because lay_out() would throw with the new value already in
  // place.
  if (!picture_size_problem(area_.width * scale, area_.height * scale).empty()) return;
  options_.scale = scale;
  lay_out();
}

double PanelPicture::fitting_scale(int width, int height) const {
  if (!(area_.width > 0) || !(area_.height > 0) || width <= 0 || height <= 0) return options_.scale;
  // The smaller ratio makes both sides fit: an area of 800 x 400 in 1000 x 1000 gives min(1.25,
  // 2.5) = 1.25.
  return std::min(width / area_.width, height / area_.height);
}

void PanelPicture::set_lighting(Lighting lighting) {
  if (lighting == options_.lighting) return;
  options_.lighting = lighting;
  lay_out();
}

int PanelPicture::frame_width() const { return width_; }
int PanelPicture::frame_height() const { return height_; }

// The pixels a gauge touches, even in part. Edges are rounded on the whole panel's grid and the
// origin is taken off afterwards, so the size does not depend on which gauges are shown. At scale
// 2, x 10.3 and width 5 run from 20.6 to 30.6, which covers pixels 20 up to 31, 11 in all.
PanelPicture::Rect PanelPicture::device_rect(const PlacedGauge& p) const {
  const double s = options_.scale;
  const int x0 = int(std::floor(p.x * s)), y0 = int(std::floor(p.y * s));
  const int x1 = int(std::ceil((p.x + p.width) * s)), y1 = int(std::ceil((p.y + p.height) * s));
  return {x0 - origin_x_, y0 - origin_y_, x1 - x0, y1 - y0};
}

void PanelPicture::to_panel(double x, double y, double& px, double& py) const {
  px = (x + origin_x_) / options_.scale;
  py = (y + origin_y_) / options_.scale;
}

void PanelPicture::follow_panel() {
  if (current()) return;
  arrangement_ = panel_.arrangement();
  choose_gauges(false);
  lay_out();
}

// Also gives UINT64_MAX for a gauge this picture does not show, and for any gauge once the panel
// was rearranged, until the picture has followed.
uint64_t PanelPicture::drawn_version(const PlacedGauge& gauge) const {
  if (!current()) return UINT64_MAX;
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i] == &gauge) return state_[i]->drawn_version;
  return UINT64_MAX;
}

bool PanelPicture::stale() const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i]->generation != state_[i]->generation) return true;
  return false;
}

void PanelPicture::draw_failed(cairo_t* cr, const PlacedGauge& p) const {
  // A stopped gauge is shown plainly: a dark plate crossed in red, marked "FAILED".
  const double s = options_.scale;
  const double w = p.width * s, h = p.height * s;
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source_rgb(cr, 0.12, 0.05, 0.05);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.12, 0.1);
  cairo_set_line_width(cr, std::max(1.0, 2 * s));
  const double inset = std::max(1.0, s);
  cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
  cairo_move_to(cr, inset, inset);
  cairo_line_to(cr, w - inset, h - inset);
  cairo_move_to(cr, w - inset, inset);
  cairo_line_to(cr, inset, h - inset);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // The letters shrink with the gauge but not below 6: a place of 300 x 100 gives min(25, 60) =
  // 25.
  cairo_set_font_size(cr, std::max(6.0, std::min(h * 0.25, w / 5)));
  cairo_text_extents_t e;
  cairo_text_extents(cr, "FAILED", &e);
  // Centres the inked box of the word; the bearings are the distance from the pen position to that
  // box, so they are taken off.
  const double tx = (w - e.width) / 2 - e.x_bearing, ty = (h - e.height) / 2 - e.y_bearing;
  // A patch in the plate's own colour, 2 pixels larger on each side, keeps the cross from running
  // through the word.
  cairo_rectangle(cr, tx - 2, ty + e.y_bearing - 2, e.width + 4, e.height + 4);
  cairo_set_source_rgb(cr, 0.12, 0.05, 0.05);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1.0, 0.35, 0.3);
  cairo_move_to(cr, tx, ty);
  cairo_show_text(cr, "FAILED");
}

// Draws the part of one gauge that lies in the clip, or nothing where the two do not meet. With
// on_base the layers are given the background too, which suits only a gauge with no earlier one
// beneath it; otherwise the gauge goes over what the frame already holds, so the gauges below must
// be drawn first.
void PanelPicture::draw_gauge(size_t i, const cairo_rectangle_int_t& clip, bool on_base) {
  const PlacedGauge& p = *shown_[i];
  Shown& st = *state_[i];
  const cairo_rectangle_int_t place = to_cairo(st.rect);
  const int x0 = std::max(clip.x, place.x), y0 = std::max(clip.y, place.y);
  const int x1 = std::min(clip.x + clip.width, place.x + place.width), y1 = std::min(clip.y + clip.height, place.y + place.height);
  if (x1 <= x0 || y1 <= y0) return;
  const cairo_rectangle_int_t within{x0, y0, x1 - x0, y1 - y0};
  const double s = options_.scale;
  auto plate = [&](bool over_background) {
    cairo_t* g = cairo_create(frame_);
    cairo_rectangle(g, within.x, within.y, within.width, within.height);
    cairo_clip(g);
    // Putting the background back removes what a drawing that broke off left in this region.
    if (over_background) {
      cairo_set_source_surface(g, background_, 0, 0);
      cairo_set_operator(g, CAIRO_OPERATOR_SOURCE);
      cairo_paint(g);
      cairo_set_operator(g, CAIRO_OPERATOR_OVER);
    }
    cairo_translate(g, p.x * s - origin_x_, p.y * s - origin_y_);
    draw_failed(g, p);
    cairo_destroy(g);
  };
  if (p.gauge->failed() || !st.layers) {
    // The callers have already put the background here, and gauges below may have been drawn on
    // it, so it is not laid again.
    plate(false);
    return;
  }
  // A gauge draws with a Cairo context of its own: an error state its
  // drawing ends in reaches no other gauge's drawing.
  const std::vector<ElementDisplay>& display = p.gauge->display();
  const cairo_status_t status = on_base ? st.layers->draw_on(frame_, background_, within, display, options_.lighting)
                                        : st.layers->draw_over(frame_, within, display, options_.lighting);
  if (status != CAIRO_STATUS_SUCCESS) {
    // The gauge is stopped and its place drawn afresh as failed.
    panel_.drawing_failed(p, std::string("drawing failed (Cairo: ") + cairo_status_to_string(status) + ")");
    st.layers->forget();
    plate(true);
    st.failed_while_drawn = true;
  }
}

void PanelPicture::redraw(size_t i, const cairo_rectangle_int_t& r) {
  const Shown& st = *state_[i];
  // No other gauge meets this one, so it is drawn by itself. Its layers are handed the background
  // when they draw; only the failed plate needs it copied in beforehand.
  if (st.alone_below && st.above.empty()) {
    // Over the gauge's own unchanging layer.
    if (shown_[i]->gauge->failed() || !st.layers) blit(frame_, background_, r);
    draw_gauge(i, r, true);
    return;
  }
  // Gauges that overlap are drawn in order over the panel's paint, each over the whole changed place.
  blit(frame_, background_, r);
  // Gauges that the region misses return at once from draw_gauge.
  for (size_t j = 0; j < shown_.size(); ++j) draw_gauge(j, r, state_[j]->alone_below);
}

// A draw that changed nothing gets no version. When an entry is dropped, its version becomes the
// oldest that can still be answered in part: in a picture laid out once, version 65 pushes out
// entry 1, so a consumer at 1 is still given the changes of 2 to 65, while one at 0 is given the
// whole frame.
void PanelPicture::record(const std::vector<Rect>& rects) {
  if (rects.empty()) return;
  ++frame_version_;
  history_.emplace_back(frame_version_, rects);
  while (history_.size() > KeptVersions) {
    whole_since_ = history_.front().first;
    history_.pop_front();
  }
}

std::vector<PanelPicture::Rect> PanelPicture::changed_since(uint64_t version) const {
  if (version >= frame_version_) return {};
  if (version < whole_since_) return {{0, 0, width_, height_}};
  // Rectangles of different draws are not merged, so the same pixels may be listed more than once.
  std::vector<Rect> out;
  for (const auto& [v, rects] : history_)
    if (v > version) out.insert(out.end(), rects.begin(), rects.end());
  return out;
}

std::vector<PanelPicture::Rect> PanelPicture::draw(bool everything) {
  // Comes before stale(), which reads through the gauge pointers; after a rearrangement these have
  // to be chosen afresh first.
  follow_panel();
  if (stale()) {
    // A gauge was given a new module: its place may have another size.
    choose_gauges();
    lay_out();
  }
  std::vector<Rect> changed;
  cairo_surface_flush(frame_);
  if (everything || !frame_valid_) {
    const cairo_rectangle_int_t whole{0, 0, width_, height_};
    blit(frame_, background_, whole);
    for (size_t i = 0; i < shown_.size(); ++i) draw_gauge(i, whole, state_[i]->alone_below);
    changed.push_back({0, 0, width_, height_});
    // A picture drawn afresh (a new scale or lighting) leaves nothing before it to build on.
    if (!frame_valid_) whole_since_ = frame_version_ + 1;
  } else {
    for (size_t i = 0; i < shown_.size(); ++i) {
      const PlacedGauge& p = *shown_[i];
      Shown& st = *state_[i];
      const bool failed = p.gauge->failed() || !st.layers;
      if (st.drawn_version == p.gauge->display_version() && st.drawn_failed == failed) continue;
      std::vector<cairo_rectangle_int_t> rects;
      // Only a gauge that meets no other and worked both at the last draw and now is redrawn in
      // part. A failed plate covers the whole place, so going to or from it repaints all of it,
      // and an overlapped place is built up again from the background.
      if (failed || st.drawn_failed || !st.alone_below || !st.above.empty()) {
        rects.push_back(to_cairo(st.rect));
        if (st.layers) st.layers->forget();
      } else {
        rects = st.layers->changes(p.gauge->display());
      }
      // The version may have moved with nothing to redraw. The gauge is then not reported as
      // changed, but its new version is still noted below.
      if (rects.empty()) continue;
      // Grows to the box round the regions drawn: 0 to 10 and 30 to 40 are reported as 0 to 40,
      // although only the two pieces were painted.
      cairo_rectangle_int_t extents = rects[0];
      for (const cairo_rectangle_int_t& r : rects) {
        redraw(i, r);
        const int x0 = std::min(extents.x, r.x), y0 = std::min(extents.y, r.y);
        const int x1 = std::max(extents.x + extents.width, r.x + r.width), y1 = std::max(extents.y + extents.height, r.y + r.height);
        extents = {x0, y0, x1 - x0, y1 - y0};
      }
      changed.push_back({extents.x, extents.y, extents.width, extents.height});
    }
  }
  // Runs once all drawing is done, and for skipped gauges as well, so that the next draw compares
  // with what the frame now shows.
  for (size_t i = 0; i < shown_.size(); ++i) {
    const PlacedGauge& p = *shown_[i];
    Shown& st = *state_[i];
    st.drawn_version = p.gauge->display_version();
    // A gauge that failed during this draw is noted as not failed. At the next draw the flag then
    // differs from the gauge's state even if its display version stands still, and the whole place
    // gets the plate instead of just the region drawn here.
    st.drawn_failed = (p.gauge->failed() || !st.layers) && !st.failed_while_drawn;
    st.failed_while_drawn = false;
    if (st.layers && !st.drawn_failed && !p.gauge->failed()) st.layers->drawn(p.gauge->display());
  }
  cairo_surface_flush(frame_);
  frame_valid_ = true;
  // For a frame drawn afresh, record() hands out the very version that whole_since_ was set to
  // above, so both have to count from the same frame_version_.
  record(changed);
  return changed;
}

// Output starts at the corner of the rectangle after cutting, not of the one asked for: x -5 with
// width 10 writes 5 pixels a row, the first of them frame pixel 0. `out` must have room for the
// cut rows at the given stride.
void PanelPicture::copy_rgba(const Rect& r, uint8_t* out, size_t stride) const {
  cairo_surface_flush(frame_);
  const int x0 = std::clamp(r.x, 0, width_), y0 = std::clamp(r.y, 0, height_);
  const int x1 = std::clamp(r.x + r.w, 0, width_), y1 = std::clamp(r.y + r.h, 0, height_);
  const unsigned char* data = cairo_image_surface_get_data(frame_);
  const int from_stride = cairo_image_surface_get_stride(frame_);
  for (int y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(from_stride));
    uint8_t* to = out + size_t(y - y0) * stride;
    for (int x = x0; x < x1; ++x, to += 4) {
      const uint32_t c = row[x];
      const uint32_t a = c >> 24;
      uint32_t red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
      // Opaque pixels need no division and an alpha of zero allows none. Adding a / 2 rounds to
      // the nearest: red 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
      if (a != 0 && a != 255) {
        // Cairo's words are premultiplied; the bytes are not.
        red = (red * 255 + a / 2) / a, green = (green * 255 + a / 2) / a, blue = (blue * 255 + a / 2) / a;
      }
      to[0] = uint8_t(red), to[1] = uint8_t(green), to[2] = uint8_t(blue), to[3] = uint8_t(a);
    }
  }
}

const PlacedGauge* PanelPicture::gauge_at(double x, double y, double& gx, double& gy) const {
  double px = 0, py = 0;
  to_panel(x, y, px, py);
  if (!current()) return nullptr;
  // Goes backwards through the drawing order, so the topmost gauge wins where places overlap.
  // Right and bottom edges count as outside, so a point on the border of two adjoining gauges
  // belongs to one of them. gx and gy are written only on a hit.
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
    const PlacedGauge& p = **it;
    if (px < p.x || py < p.y || px >= p.x + p.width || py >= p.y + p.height) continue;
    RunningPanel::to_gauge(p, px, py, gx, gy);
    return &p;
  }
  return nullptr;
}

void PanelPicture::press(double x, double y) {
  double gx = 0, gy = 0, px = 0, py = 0;
  to_panel(x, y, px, py);
  // The panel is given panel pixels; the gauge coordinates are needed only for the lookup. A press
  // that meets none of the gauges shown is passed on as a release.
  if (const PlacedGauge* p = gauge_at(x, y, gx, gy)) panel_.press(*p, px, py);
  else panel_.release();
}

uint32_t PanelPicture::help_id_at(double x, double y) const {
  double gx = 0, gy = 0, px = 0, py = 0;
  to_panel(x, y, px, py);
  const PlacedGauge* p = gauge_at(x, y, gx, gy);
  return p ? RunningPanel::help_id_on(*p, px, py) : 0;
}

frame::Cursor PanelPicture::cursor_at(double x, double y) const {
  double gx = 0, gy = 0, px = 0, py = 0;
  to_panel(x, y, px, py);
  const PlacedGauge* p = gauge_at(x, y, gx, gy);
  return p ? RunningPanel::cursor_on(*p, px, py) : frame::Cursor::None;
}

std::string PanelPicture::tooltip_at(double x, double y) const {
  double gx = 0, gy = 0, px = 0, py = 0;
  to_panel(x, y, px, py);
  const PlacedGauge* p = gauge_at(x, y, gx, gy);
  return p ? RunningPanel::tooltip_on(*p, px, py) : "";
}

void PanelPicture::draw_hotspots(cairo_t* cr) const {
  if (!current()) return;
  const double s = options_.scale;
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  for (const PlacedGauge* p : shown_) {
    if (!p->module || (!p->gauge->takes_clicks() && p->gauge->mouse().empty())) continue;
    const frame::Size bg = p->module->background_size();
    // Each axis has its own factor, as the place may have other proportions than the background;
    // the lower bound of 1 avoids dividing by zero.
    const double sx = p->width * s / std::max(1, bg.width), sy = p->height * s / std::max(1, bg.height);
    for (const ResolvedArea& a : p->gauge->mouse().areas()) {
      if (a.child) cairo_set_source_rgba(cr, 1.0, 0.25, 0.2, 0.9);
      else cairo_set_source_rgba(cr, 0.3, 0.8, 1.0, 0.7);
      // The half pixel centres the one-pixel line on the pixel grid, and taking 1 off the size
      // keeps it inside the area: 20 wide at 0 runs from 0.5 to 19.5.
      cairo_rectangle(cr, std::floor(p->x * s + a.x * sx) - origin_x_ + 0.5, std::floor(p->y * s + a.y * sy) - origin_y_ + 0.5,
                      std::max(1.0, a.width * sx - 1), std::max(1.0, a.height * sy - 1));
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace panel
