/*
 * Loads a panel's gauges, runs them, paints them into one Cairo surface and turns mouse positions
 * on it into calls on the gauge beneath. placed_ keeps design order: painting goes forward through
 * it and hit testing backward, so the gauge on top is the one clicked. A frame is update(), then
 * draw(), which repaints the places whose display version has changed, or everything while
 * frame_valid_ is false. A replaced module passes through begin_reload() and finish_reloads(),
 * which swap the gauge inside its existing entry, so the pointers held in pressed_ and reloads_
 * stay usable.
 */
#include "panel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/load/regular_file.h"
#include "host/panel/layout.h"


#include "host/input/tooltips.h"

namespace panel {

// An empty answer means the picture fits. Each side and the area are tested separately, so two
// permitted sides can still make too many pixels. A NaN size fails the comparisons and is reported
// as a problem too.
std::string picture_size_problem(double width_px, double height_px) {
  if (width_px <= MaxPictureSide && height_px <= MaxPictureSide && width_px * height_px <= MaxPicturePixels) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%.0f x %.0f pixels, more than a picture may have (%.0f on a side, %.0f megapixels)", width_px,
                height_px, MaxPictureSide, MaxPicturePixels / 1e6);
  return text;
}

// A scale that is zero, negative or NaN becomes 1.0. A module that is missing or refused costs
// just its own place, while an unusable folder or too large a picture throws.
PanelView::PanelView(Host& host, const PanelDesign& design, const std::string& module_dir, double scale,
                     bool contained)
    : host_(host), design_(design), contained_(contained), scale_(scale > 0 ? scale : 1.0) {
  if (std::string problem = module_folder_problem(module_dir); !problem.empty())
    throw ModuleError(one_line(module_dir) + ": " + problem);
  module_dir_ = module_dir;
  // A design that states its size is told too large before any module loads.
  if (design_.width > 0 && design_.height > 0) check_picture_size();
  std::vector<std::string> missing;
  // Every module's worker is started first, so that their trials run side by side.
  std::vector<std::pair<std::unique_ptr<Placed>, std::unique_ptr<PendingModule>>> starting;
  for (const GaugeSlot& g : design_.gauges) {
    auto p = std::make_unique<Placed>();
    p->placement = g;
    const std::string path = resolve_module(g.module, module_dir);
    // Just the absent file is set aside for the joint warning. A path with another problem goes on
    // to its trial.
    if (regular_file_problem(path) == "no such file") {
      missing.push_back(g.module);
      continue;
    }
    p->path = path;
    auto pending = std::make_unique<PendingModule>(path, contained_);
    starting.emplace_back(std::move(p), std::move(pending));
  }
  // Collected in the order they were started, not the order they finish, so that placed_ keeps the
  // design's order for overlapping gauges.
  for (auto& [p, pending] : starting) {
    try {
      pending->wait();
      start_gauge(*p, *pending);
    } catch (const ModuleError& e) {
      host_.warn(one_line(e.what()) + "; its place on the panel stays empty");
      p->module.reset();
      p->gauge.reset();
      continue;
    }
    // Placing needs the module that start_gauge() has just set, for its background size and
    // default width.
    place(*p);
    p->gauge->install();
    placed_.push_back(std::move(p));
  }
  if (!missing.empty()) {
    // Modules not built yet are told in one line rather than one each.
    // The first few by name; a layout of thousands stays a readable line.
    constexpr size_t Named = 30;
    std::string names;
    for (size_t i = 0; i < missing.size() && i < Named; ++i) names += (names.empty() ? "" : ", ") + one_line(missing[i]);
    if (missing.size() > Named) names += " and " + std::to_string(missing.size() - Named) + " more";
    host_.warn(one_line(module_dir) + ": " + std::to_string(missing.size()) + (missing.size() == 1 ? " module is" : " modules are") +
               " missing (" + names + "); their places on the panel stay empty");
  }
  // A design without a full size grows to the furthest right and bottom edges of its gauges: one
  // at x 300 with width 160 makes the panel at least 460 wide. A dimension that was stated acts as
  // a minimum here.
  if (design_.width <= 0 || design_.height <= 0) {
    for (auto& p : placed_) {
      design_.width = std::max(design_.width, p->x + p->width);
      design_.height = std::max(design_.height, p->y + p->height);
    }
  }
  // Checked again because the size may have been worked out from the gauges only now. It has to
  // precede the surfaces, which are created at that size.
  check_picture_size();
  rebuild_surfaces();
}

void PanelView::check_picture_size() const {
  if (std::string problem = picture_size_problem(design_.width * scale_, design_.height * scale_); !problem.empty()) {
    char size[96];
    std::snprintf(size, sizeof size, "the panel of %.0f x %.0f panel pixels at scale %g is ", design_.width, design_.height, scale_);
    throw LayoutError(size + problem);
  }
}

// Works out the place in panel pixels, from the slot where it says and from the module otherwise.
// With width_mm 80 at 2 pixels per mm the width is 160, and a background of 200 x 100 then gives a
// height of 160 * 100 / 200 = 80. Without a background width the place is square.
void PanelView::place(Placed& p) const {
  const GaugeSlot& g = p.placement;
  const frame::Size bg = p.module->background_size();
  p.x = g.x;
  p.y = g.y;
  p.width = g.width > 0      ? g.width
            : g.width_mm > 0 ? g.width_mm * design_.pixels_per_mm
                             : p.module->default_width_mm() * design_.pixels_per_mm;
  p.height = g.height > 0 ? g.height : (bg.width > 0 ? p.width * bg.height / bg.width : p.width);
}

// Turns a finished trial into a gauge that is not yet installed; the caller waits for the trial
// first and calls install() afterwards. No described module means a refusal, thrown as ModuleError
// with the trial's problems.
void PanelView::start_gauge(Placed& p, PendingModule& pending) {
  std::unique_ptr<DescribedModule> described = pending.take_module();
  if (!described) throw ModuleError(refusal_message(p.path, pending.problems()));
  if (contained_) {
    auto c = std::make_unique<ContainedGauge>(host_, *described, pending.take_worker());
    p.module = std::move(described);
    // The plain pointer is taken before ownership moves to p.gauge. It is non-null just for
    // contained gauges, which is how update() tells the two kinds apart, so it must be cleared
    // whenever the gauge is.
    p.contained = c.get();
    p.gauge = std::move(c);
  } else {
    // In this process on purpose: the copy that was tried is opened here.
    auto file = ModuleFile::open(p.path, described->copy()->contents_path());
    p.contained = nullptr;
    p.gauge = std::make_unique<GaugeInstance>(host_, *file);
    p.module = std::move(file);
  }
}

PanelView::~PanelView() {
  // Installed gauges get their kill call while the modules and the host are still there.
  for (auto& p : placed_)
    if (p->gauge && p->gauge->installed()) p->gauge->kill();
  if (background_) cairo_surface_destroy(background_);
  if (frame_) cairo_surface_destroy(frame_);
}

// Rounded to whole device pixels and never below 1, so a tiny panel or scale still gives a surface
// with a pixel in it.
int PanelView::frame_width() const { return std::max(1, int(std::lround(design_.width * scale_))); }
int PanelView::frame_height() const { return std::max(1, int(std::lround(design_.height * scale_))); }

// A scale that is not positive, or that would make too large a picture, leaves the present one in
// force without an error.
void PanelView::set_scale(double scale) {
  if (!(scale > 0) || scale == scale_) return;
  if (!picture_size_problem(design_.width * scale, design_.height * scale).empty()) return;
  scale_ = scale;
  rebuild_surfaces();
}

void PanelView::set_lighting(Lighting lighting) {
  if (lighting == lighting_) return;
  lighting_ = lighting;
  frame_valid_ = false;
  rebuild_surfaces();
}

// Makes both surfaces anew at the current size and paints the panel's own background once, so that
// draw() can copy it under the gauges. With renderers set, each gauge's renderer is remade too,
// since its scale is fixed when it is made.
void PanelView::rebuild_surfaces(bool renderers) {
  if (background_) cairo_surface_destroy(background_);
  if (frame_) cairo_surface_destroy(frame_);
  const int w = frame_width(), h = frame_height();
  background_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(background_);
  // The colour is packed as 0xRRGGBB: 0x336699 gives 0.2, 0.4 and 0.6.
  const uint32_t c = design_.colour;
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  cairo_paint(cr);
  // From here on the design's paint routine works in panel pixels, whatever the picture's scale.
  cairo_scale(cr, scale_, scale_);
  if (design_.paint_background) design_.paint_background(cr);
  cairo_destroy(cr);
  if (lighting_.night) {
    // The panel's own paint falls dark at night like every unlit surface.
    cairo_t* dim = cairo_create(background_);
    darken_for_night(dim, lighting_);
    cairo_destroy(dim);
  }
  if (renderers)
    for (auto& p : placed_)
      if (p->module) make_renderer(*p);
  frame_valid_ = false;
}

// The gauge's scale leads from background units to device pixels: a place 160 wide at panel scale
// 2 with a background 200 wide gives 160 * 2 / 200 = 1.6.
void PanelView::make_renderer(Placed& p) {
  const frame::Size bg = p.module->background_size();
  const double gauge_scale = bg.width > 0 ? p.width * scale_ / bg.width : scale_;
  p.renderer = std::make_unique<GaugeRenderer>(*p.module, gauge_scale);
  // A value no display version is expected to reach, so the next draw() finds the gauge changed.
  p.drawn_version = UINT64_MAX;
}

void PanelView::update() {
  // Contained gauges run side by side: every worker is kicked, then each is
  // collected. Keeping its own pace, the panel waits a frame's deadline for
  // them at most, and not at all for one still busy with an earlier frame.
  using Clock = ContainedGauge::Clock;
  const Clock::time_point start = frame_deadline_ ? Clock::now() : Clock::time_point::max();
  // Without a deadline both limits stay at the clock's maximum. The milliseconds are added only to
  // a real time, as adding them to the maximum would overflow.
  const Clock::time_point busy_until = start,
                          until = frame_deadline_ ? start + std::chrono::milliseconds(FrameDeadline_ms) : start;
  for (auto& p : placed_) {
    if (p->contained) {
      p->contained->start_frame(busy_until);
    } else {
      p->gauge->update();
      p->gauge->draw();
    }
  }
  for (auto& p : placed_)
    if (p->contained) p->contained->finish_frame(until);
}

namespace {

// The place of a module whose replacement was refused: it runs nothing and
// says why it stopped until a good file replaces it. It has no module, so
// nothing may ask for one.
class RefusedGauge final : public GaugeRunner {
 public:
  // Stands in so that p->gauge is never null after a refusal, and update(), draw() and the mouse
  // calls need no test for it.
  RefusedGauge(Host& host, std::string why) : host_(host), why_(std::move(why)) {}
  void install(frame::HostParameter) override {}
  void update() override {}
  void generate(frame::HostParameter) override {}
  void draw() override {}
  void kill() override {}
  bool installed() const override { return false; }
  const ModuleRecord& module() const override { throw std::logic_error("a refused gauge has no module"); }
  Host& host() const override { return host_; }
  const std::vector<ElementDisplay>& display() const override { return display_; }
  // A constant version: swap_in() resets the drawn version, so the failed plate is painted once
  // and then left alone.
  uint64_t display_version() const override { return 1; }
  const std::vector<uint32_t>& lookups() const override { return lookups_; }
  const std::vector<MouseFunctionCall>& mouse_function_calls() const override { return calls_; }
  const MouseRouter& mouse() const override { return mouse_; }
  bool takes_clicks() const override { return false; }
  void press(double, double, double) override {}
  void hold(double) override {}
  void release() override {}
  uint32_t help_id_at(double, double) const override { return 0; }
  frame::Cursor cursor_at(double, double) const override { return frame::Cursor::None; }
  // This steers painting, help and tooltips to their failed branches, before a renderer or module
  // would be needed.
  bool failed() const override { return true; }
  const std::string& failure() const override { return why_; }

 private:
  Host& host_;
  std::string why_;
  std::vector<ElementDisplay> display_;
  std::vector<uint32_t> lookups_;
  std::vector<MouseFunctionCall> calls_;
  MouseRouter mouse_;
};

}  // namespace

// Starts a trial for each place that uses the file, since several gauges may share one module.
// Paths are compared in canonical form, so a relative path or a symbolic link still matches. The
// old gauges run on meanwhile.
void PanelView::begin_reload(const std::string& path) {
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(path, ec);
  for (auto& p : placed_) {
    if (std::filesystem::weakly_canonical(p->path, ec) != wanted) continue;
    // A replacement replaced again is described afresh: the older one's worker goes.
    std::erase_if(reloads_, [&](const PendingReload& r) { return r.place == p.get(); });
    reloads_.push_back({p.get(), std::make_unique<PendingModule>(p->path, contained_, nullptr, true)});
  }
}

// Takes in the trials that have ended and leaves the others for a later call. Refused replacements
// leave the list as well but are not counted.
int PanelView::finish_reloads() {
  int reloaded = 0;
  for (auto it = reloads_.begin(); it != reloads_.end();) {
    if (!it->pending->poll()) {
      ++it;
      continue;
    }
    reloaded += swap_in(*it->place, *it->pending) ? 1 : 0;
    it = reloads_.erase(it);
  }
  return reloaded;
}

int PanelView::reload(const std::string& path) {
  begin_reload(path);
  // This waits for every trial on the list, so replacements begun earlier for other files are
  // finished and counted here too.
  for (auto& r : reloads_) r.pending->wait();
  return finish_reloads();
}

// Replaces the gauge within its entry and returns whether the new one was installed. The entry
// itself stays, so its place in the panel order is kept.
bool PanelView::swap_in(Placed& placed, PendingModule& pending) {
  Placed* p = &placed;
  // The button's later hold and release must not reach the new gauge, which never saw the press.
  if (pressed_ == p) pressed_ = nullptr;
  // The old gauge goes first: its kill routine runs (contained, within its
  // limit) and its worker ends.
  if (p->gauge && p->gauge->installed()) p->gauge->kill();
  // The gauge and the renderer were made from the module, so both go before it.
  p->gauge.reset();
  p->contained = nullptr;
  p->renderer.reset();
  p->module.reset();
  bool installed = false;
  try {
    start_gauge(*p, pending);
    // Placed as at the start: where the layout leaves the size to the
    // module, the new file's default width and proportions make it.
    place(*p);
    p->gauge->install();
    make_renderer(*p);
    host_.tell(one_line(p->path) + ": replaced; its gauge is installed afresh");
    installed = true;
  } catch (const ModuleError& e) {
    // The failure may have come after start_gauge() had set some of these, so they are cleared
    // again, the gauge before its module.
    p->gauge.reset();
    p->contained = nullptr;
    p->module.reset();
    host_.tell(one_line(e.what()) + "; the replacement is refused and its place marked");
    p->gauge = std::make_unique<RefusedGauge>(host_, "its replacement was refused: " + one_line(e.what()));
  }
  // Needed for the refused case, which never reaches make_renderer().
  p->drawn_version = UINT64_MAX;
  // The place may have shrunk: what the old gauge covered is drawn afresh too.
  frame_valid_ = false;
  return installed;
}

// Rounds outward so that partly covered pixels are included: x 10.5 and width 20 at scale 1.5 span
// 15.75 to 45.75, giving x 15 and width 31.
PanelView::Rect PanelView::device_rect(const Placed& p) const {
  const int x0 = int(std::floor(p.x * scale_)), y0 = int(std::floor(p.y * scale_));
  const int x1 = int(std::ceil((p.x + p.width) * scale_)), y1 = int(std::ceil((p.y + p.height) * scale_));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Draws one gauge within the overlap of its place and the clip, both in device pixels. Places that
// merely touch have no overlap and are skipped.
void PanelView::draw_gauge_clipped(cairo_t* cr, const Placed& p, const Rect& clip) {
  const Rect r = device_rect(p);
  const int x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
  const int x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
  if (x1 <= x0 || y1 <= y0) return;
  // A gauge draws inside its own place only (a needle never pokes out), and
  // with a Cairo context of its own: an error state its drawing ends in
  // reaches no other gauge's drawing.
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_t* g = cairo_create(target);
  cairo_rectangle(g, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(g);
  cairo_translate(g, p.x * scale_, p.y * scale_);
  // The failed test comes first because a refused gauge has no renderer.
  if (p.gauge->failed()) draw_failed(g, p);
  else p.renderer->draw(g, p.gauge->display(), lighting_);
  // Read before the context is destroyed, as the error is kept in the context.
  const cairo_status_t status = cairo_status(g);
  cairo_destroy(g);
  if (status == CAIRO_STATUS_SUCCESS) return;
  // The gauge is stopped and its place drawn afresh as failed.
  const std::string cause = std::string("drawing failed (Cairo: ") + cairo_status_to_string(status) + ")";
  if (p.contained) p.contained->stop(cause);
  else host_.warn(p.placement.module + ": " + cause);
  g = cairo_create(target);
  cairo_rectangle(g, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(g);
  // The background is set as source before the translation, so it lines up with the frame's
  // corner. The SOURCE operator overwrites whatever the gauge had half drawn.
  cairo_set_source_surface(g, background_, 0, 0);
  cairo_set_operator(g, CAIRO_OPERATOR_SOURCE);
  cairo_paint(g);
  cairo_set_operator(g, CAIRO_OPERATOR_OVER);
  cairo_translate(g, p.x * scale_, p.y * scale_);
  draw_failed(g, p);
  cairo_destroy(g);
}

// Expects the origin at the corner of the place and works in device pixels, without the gauge's
// own scale.
void PanelView::draw_failed(cairo_t* cr, const Placed& p) {
  // A stopped gauge is shown plainly: a dark plate crossed in red, marked "FAILED".
  const double w = p.width * scale_, h = p.height * scale_;
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source_rgb(cr, 0.12, 0.05, 0.05);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.12, 0.1);
  cairo_set_line_width(cr, std::max(1.0, 2 * scale_));
  // A stroke lies half on each side of its path. At scale 1.5 the line is 3 wide and the inset
  // 1.5, so the border just stays inside the place.
  const double inset = std::max(1.0, scale_);
  cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
  cairo_move_to(cr, inset, inset);
  cairo_line_to(cr, w - inset, h - inset);
  cairo_move_to(cr, w - inset, inset);
  cairo_line_to(cr, inset, h - inset);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // The smaller of a quarter of the height and a fifth of the width, but at least 6: a place of 60
  // x 200 gets 12, one of 200 x 80 gets 20.
  cairo_set_font_size(cr, std::max(6.0, std::min(h * 0.25, w / 5)));
  cairo_text_extents_t e;
  cairo_text_extents(cr, "FAILED", &e);
  // Centres the inked box rather than the text origin; the bearings are the offsets from that
  // origin to the ink.
  const double tx = (w - e.width) / 2 - e.x_bearing, ty = (h - e.height) / 2 - e.y_bearing;
  // A plate 2 pixels wider on each side keeps the red cross from running through the word.
  cairo_rectangle(cr, tx - 2, ty + e.y_bearing - 2, e.width + 4, e.height + 4);
  cairo_set_source_rgb(cr, 0.12, 0.05, 0.05);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1.0, 0.35, 0.3);
  cairo_move_to(cr, tx, ty);
  cairo_show_text(cr, "FAILED");
}

// Brings the frame up to date and returns the rectangles that were repainted, empty when nothing
// changed, so a caller can copy just those.
std::vector<PanelView::Rect> PanelView::draw(bool everything) {
  std::vector<Rect> dirty;
  if (everything || !frame_valid_) {
    dirty.push_back({0, 0, frame_width(), frame_height()});
  } else {
    for (auto& p : placed_)
      if (p->drawn_version != p->gauge->display_version()) dirty.push_back(device_rect(*p));
  }
  if (dirty.empty()) return dirty;
  cairo_surface_flush(frame_);
  cairo_t* cr = cairo_create(frame_);
  for (const Rect& d : dirty) {
    // Saved and restored for each rectangle, because clips in Cairo only ever shrink: the next one
    // would be cut by the last.
    cairo_save(cr);
    cairo_rectangle(cr, d.x, d.y, d.w, d.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, background_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Every gauge that overlaps the changed place is drawn again in panel order.
    for (auto& p : placed_) draw_gauge_clipped(cr, *p, d);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // Finishes pending drawing so that the frame's pixels can be read directly.
  cairo_surface_flush(frame_);
  for (auto& p : placed_) p->drawn_version = p->gauge->display_version();
  frame_valid_ = true;
  return dirty;
}

// Finds the topmost gauge at a device pixel and gives the point in its background units. With
// scale 2, a place at x 10 of width 160 and a background 200 wide, device x 180 is panel x 90 and
// gives (90 - 10) * 200 / 160 = 100. The right and bottom edges are outside, so neighbours that
// touch never both match. gx and gy are left alone when nothing is hit.
const PanelView::Placed* PanelView::gauge_at(double x, double y, double& gx, double& gy) const {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    const Placed& p = **it;
    const double px = x / scale_, py = y / scale_;
    if (px < p.x || py < p.y || px >= p.x + p.width || py >= p.y + p.height) continue;
    // A refused gauge has no module to ask, so its units are panel pixels.
    const frame::Size bg = p.module ? p.module->background_size() : frame::Size{int(p.width), int(p.height)};
    gx = (px - p.x) * bg.width / p.width;
    gy = (py - p.y) * bg.height / p.height;
    return &p;
  }
  return nullptr;
}

// Any earlier press ends first, so at most one gauge is held. It stays in pressed_ until
// release(), wherever the mouse goes meanwhile.
void PanelView::press(double x, double y) {
  release();
  double gx = 0, gy = 0;
  const Placed* p = gauge_at(x, y, gx, gy);
  if (!p) return;
  pressed_ = const_cast<Placed*>(p);
  pressed_->gauge->press(gx, gy, input_clock_s_);
}

// The clock runs even with no button down. The gauge gets the clock's reading, not the step, on
// the same clock that press() used.
void PanelView::hold(double real_dt_s) {
  if (real_dt_s > 0) input_clock_s_ += real_dt_s;
  if (pressed_) pressed_->gauge->hold(input_clock_s_);
}

void PanelView::release() {
  if (pressed_) pressed_->gauge->release();
  pressed_ = nullptr;
}

// A failed gauge answers with one fixed id over its whole place; 0 means no gauge or no help.
uint32_t PanelView::help_id_at(double x, double y) const {
  double gx = 0, gy = 0;
  const Placed* p = gauge_at(x, y, gx, gy);
  if (p && p->gauge->failed()) return FailedGaugeHelpId;
  return p ? p->gauge->help_id_at(gx, gy) : 0;
}

std::string PanelView::tooltip_at(double x, double y) const {
  double gx = 0, gy = 0;
  const Placed* p = gauge_at(x, y, gx, gy);
  if (!p) return "";
  if (p->gauge->failed()) return "This gauge has stopped: " + p->gauge->failure();
  return tooltip_text(p->gauge->help_id_at(gx, gy));
}

frame::Cursor PanelView::cursor_at(double x, double y) const {
  double gx = 0, gy = 0;
  const Placed* p = gauge_at(x, y, gx, gy);
  return p ? p->gauge->cursor_at(gx, gy) : frame::Cursor::None;
}

// Outlines the mouse areas over a picture in device pixels, leaving out gauges without a module or
// without anything to click.
void PanelView::draw_hotspots(cairo_t* cr) const {
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  for (auto& p : placed_) {
    if (!p->module || (!p->gauge->takes_clicks() && p->gauge->mouse().empty())) continue;
    const frame::Size bg = p->module->background_size();
    // The lower bound of 1 avoids dividing by zero for a module without a background size.
    const double sx = p->width * scale_ / std::max(1, bg.width), sy = p->height * scale_ / std::max(1, bg.height);
    for (const ResolvedArea& a : p->gauge->mouse().areas()) {
      if (a.child) cairo_set_source_rgba(cr, 1.0, 0.25, 0.2, 0.9);
      else cairo_set_source_rgba(cr, 0.3, 0.8, 1.0, 0.7);
      // Half-pixel corners make a line of width 1 fill whole pixels. An area from 20 with width 30
      // is stroked from 20.5 to 49.5 and covers pixels 20 to 49.
      cairo_rectangle(cr, std::floor(p->x * scale_ + a.x * sx) + 0.5, std::floor(p->y * scale_ + a.y * sy) + 0.5,
                      std::max(1.0, a.width * sx - 1), std::max(1.0, a.height * sy - 1));
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace panel
