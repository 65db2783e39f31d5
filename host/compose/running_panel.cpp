#include "running_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/input/tooltips.h"
#include "host/load/regular_file.h"

namespace panel {

std::string picture_size_problem(double width_px, double height_px) {
  if (width_px <= MaxPictureSide && height_px <= MaxPictureSide && width_px * height_px <= MaxPicturePixels) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%.0f x %.0f pixels, more than a picture may have (%.0f on a side, %.0f megapixels)", width_px,
                height_px, MaxPictureSide, MaxPicturePixels / 1e6);
  return text;
}

RunningPanel::RunningPanel(Host& host, const PanelDesign& design, const std::string& module_dir, bool contained)
    : host_(host), design_(design), module_dir_(module_dir), contained_(contained) {
  if (std::string problem = module_folder_problem(module_dir); !problem.empty())
    throw ModuleError(one_line(module_dir) + ": " + problem);
  std::vector<std::string> missing;
  // Every module's worker is started first, so that their trials run side by side.
  std::vector<std::pair<std::unique_ptr<PlacedGauge>, std::unique_ptr<PendingModule>>> starting;
  for (const GaugeSlot& g : design_.gauges) {
    auto p = std::make_unique<PlacedGauge>();
    p->placement = g;
    const std::string path = resolve_module(g.module, module_dir);
    if (regular_file_problem(path) == "no such file") {
      missing.push_back(g.module);
      continue;
    }
    p->path = path;
    auto pending = std::make_unique<PendingModule>(path, contained_);
    starting.emplace_back(std::move(p), std::move(pending));
  }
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
  if (design_.width <= 0 || design_.height <= 0) {
    for (auto& p : placed_) {
      design_.width = std::max(design_.width, p->x + p->width);
      design_.height = std::max(design_.height, p->y + p->height);
    }
  }
}

RunningPanel::~RunningPanel() {
  for (auto& p : placed_)
    if (p->gauge && p->gauge->installed()) p->gauge->kill();
}

void RunningPanel::place(PlacedGauge& p) const {
  const GaugeSlot& g = p.placement;
  const frame::Size bg = p.module->background_size();
  p.x = g.x;
  p.y = g.y;
  p.width = g.width > 0      ? g.width
            : g.width_mm > 0 ? g.width_mm * design_.pixels_per_mm
                             : p.module->default_width_mm() * design_.pixels_per_mm;
  p.height = g.height > 0 ? g.height : (bg.width > 0 ? p.width * bg.height / bg.width : p.width);
}

void RunningPanel::start_gauge(PlacedGauge& p, PendingModule& pending) {
  std::unique_ptr<DescribedModule> described = pending.take_module();
  if (!described) throw ModuleError(refusal_message(p.path, pending.problems()));
  if (contained_) {
    auto c = std::make_unique<ContainedGauge>(host_, *described, pending.take_worker());
    p.module = std::move(described);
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

void RunningPanel::update() {
  // Contained gauges run side by side: every worker is kicked, then each is
  // collected. Keeping its own pace, the panel waits a frame's deadline for
  // them at most, and not at all for one still busy with an earlier frame.
  using Clock = ContainedGauge::Clock;
  const Clock::time_point start = frame_deadline_ ? Clock::now() : Clock::time_point::max();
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

void RunningPanel::begin_reload(const std::string& path) {
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(path, ec);
  for (auto& p : placed_) {
    if (std::filesystem::weakly_canonical(p->path, ec) != wanted) continue;
    // A replacement replaced again is described afresh: the older one's worker goes.
    std::erase_if(reloads_, [&](const PendingReload& r) { return r.place == p.get(); });
    reloads_.push_back({p.get(), std::make_unique<PendingModule>(p->path, contained_, nullptr, true)});
  }
}

int RunningPanel::finish_reloads() {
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

int RunningPanel::reload(const std::string& path) {
  begin_reload(path);
  for (auto& r : reloads_) r.pending->wait();
  return finish_reloads();
}

bool RunningPanel::swap_in(PlacedGauge& placed, PendingModule& pending) {
  PlacedGauge* p = &placed;
  if (held_.held() && placed_[size_t(held_.target())].get() == p) held_.release();
  // The old gauge goes first: its kill routine runs (contained, within its
  // limit) and its worker ends.
  if (p->gauge && p->gauge->installed()) p->gauge->kill();
  p->gauge.reset();
  p->contained = nullptr;
  p->module.reset();
  bool installed = false;
  try {
    start_gauge(*p, pending);
    // Placed as at the start: where the layout leaves the size to the
    // module, the new file's default width and proportions make it.
    place(*p);
    p->gauge->install();
    host_.tell(one_line(p->path) + ": replaced; its gauge is installed afresh");
    installed = true;
  } catch (const ModuleError& e) {
    p->gauge.reset();
    p->contained = nullptr;
    p->module.reset();
    host_.tell(one_line(e.what()) + "; the replacement is refused and its place marked");
    p->gauge = std::make_unique<RefusedGauge>(host_, "its replacement was refused: " + one_line(e.what()));
  }
  // Every picture draws the place afresh, and what the old gauge covered too (it may have shrunk).
  ++p->generation;
  return installed;
}

void RunningPanel::to_gauge(const PlacedGauge& p, double px, double py, double& gx, double& gy) {
  const frame::Size bg = p.module ? p.module->background_size() : frame::Size{int(p.width), int(p.height)};
  gx = (px - p.x) * bg.width / p.width;
  gy = (py - p.y) * bg.height / p.height;
}

const PlacedGauge* RunningPanel::gauge_at(double px, double py, double& gx, double& gy) const {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    const PlacedGauge& p = **it;
    if (px < p.x || py < p.y || px >= p.x + p.width || py >= p.y + p.height) continue;
    to_gauge(p, px, py, gx, gy);
    return &p;
  }
  return nullptr;
}

void RunningPanel::press(double px, double py) {
  double gx = 0, gy = 0;
  if (const PlacedGauge* p = gauge_at(px, py, gx, gy)) press(*p, px, py);
  else release();
}

void RunningPanel::press(const PlacedGauge& gauge, double px, double py) {
  release();
  const auto it = std::find_if(placed_.begin(), placed_.end(), [&](const auto& p) { return p.get() == &gauge; });
  if (it == placed_.end()) return;
  double gx = 0, gy = 0;
  to_gauge(gauge, px, py, gx, gy);
  // The panel's press never repeats by itself: the gauge's own areas say whether a hold repeats.
  held_.press(int(it - placed_.begin()), px, py, false, held_.clock_s());
  (*it)->gauge->press(gx, gy, held_.clock_s());
}

void RunningPanel::hold(double real_dt_s) {
  held_.advance_clock(real_dt_s);
  if (held_.held()) placed_[size_t(held_.target())]->gauge->hold(held_.clock_s());
}

void RunningPanel::release() {
  if (held_.held()) placed_[size_t(held_.target())]->gauge->release();
  held_.release();
}

uint32_t RunningPanel::help_id_on(const PlacedGauge& p, double px, double py) {
  if (p.gauge->failed()) return FailedGaugeHelpId;
  double gx = 0, gy = 0;
  to_gauge(p, px, py, gx, gy);
  const uint32_t help = p.gauge->help_id_at(gx, gy);
  // Where the gauge's own areas give no text, the layout's tooltip for it shows.
  if (!p.placement.tooltip.empty() && tooltip_text(help, *p.module).empty()) return LayoutTooltipHelpId;
  return help;
}

frame::Cursor RunningPanel::cursor_on(const PlacedGauge& p, double px, double py) {
  double gx = 0, gy = 0;
  to_gauge(p, px, py, gx, gy);
  return p.gauge->cursor_at(gx, gy);
}

std::string RunningPanel::tooltip_on(const PlacedGauge& p, double px, double py) {
  if (p.gauge->failed()) return "This gauge has stopped: " + p.gauge->failure();
  double gx = 0, gy = 0;
  to_gauge(p, px, py, gx, gy);
  const std::string own = tooltip_text(p.gauge->help_id_at(gx, gy), *p.module);
  return own.empty() ? p.placement.tooltip : own;
}

uint32_t RunningPanel::help_id_at(double px, double py) const {
  double gx = 0, gy = 0;
  const PlacedGauge* p = gauge_at(px, py, gx, gy);
  return p ? help_id_on(*p, px, py) : 0;
}

frame::Cursor RunningPanel::cursor_at(double px, double py) const {
  double gx = 0, gy = 0;
  const PlacedGauge* p = gauge_at(px, py, gx, gy);
  return p ? cursor_on(*p, px, py) : frame::Cursor::None;
}

std::string RunningPanel::tooltip_at(double px, double py) const {
  double gx = 0, gy = 0;
  const PlacedGauge* p = gauge_at(px, py, gx, gy);
  return p ? tooltip_on(*p, px, py) : "";
}

void RunningPanel::drawing_failed(const PlacedGauge& p, const std::string& cause) {
  if (p.contained) p.contained->stop(cause);
  else host_.warn(p.placement.module + ": " + cause);
}

}  // namespace panel
