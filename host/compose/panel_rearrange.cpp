// Arranging a running panel afresh from a new design: the layout editor's
// every edit, and a layout file read again under --watch. The gauges that
// stay keep their workers and their state, so the flight goes on unbroken.
#include <algorithm>
#include <cstdio>

#include "host/load/regular_file.h"
#include "host/panel/layout.h"
#include "running_panel.h"

namespace panel {

void RunningPanel::rearrange(const PanelDesign& design, double scale) {
  PanelDesign next = design;
  if (next.width > 0 && next.height > 0)
    if (std::string problem = picture_size_problem(next.width * scale, next.height * scale); !problem.empty()) {
      char size[96];
      std::snprintf(size, sizeof size, "the panel of %.0f x %.0f panel pixels at scale %g is ", next.width, next.height, scale);
      throw LayoutError(size + problem);
    }
  // A button held goes up: the gauge under it may move or go.
  release();

  // Each slot takes the first gauge of its module not taken yet.
  std::vector<std::unique_ptr<PlacedGauge>> old = std::move(placed_);
  placed_.clear();
  std::vector<std::unique_ptr<PlacedGauge>> arranged(next.gauges.size());
  std::vector<std::pair<size_t, std::unique_ptr<PendingModule>>> starting;
  for (size_t i = 0; i < next.gauges.size(); ++i) {
    const GaugeSlot& slot = next.gauges[i];
    auto kept = std::find_if(old.begin(), old.end(), [&](const auto& p) { return p && p->placement.module == slot.module; });
    if (kept != old.end()) {
      arranged[i] = std::move(*kept);
      arranged[i]->placement = slot;
      continue;
    }
    auto p = std::make_unique<PlacedGauge>();
    p->placement = slot;
    p->path = resolve_module(slot.module, module_dir_);
    if (regular_file_problem(p->path) == "no such file") {
      host_.warn(one_line(slot.module) + ": no such module in " + one_line(module_dir_) + "; its place on the panel stays empty");
      continue;
    }
    // Started together, so that new modules' trials run side by side.
    starting.emplace_back(i, std::make_unique<PendingModule>(p->path, contained_));
    arranged[i] = std::move(p);
  }
  for (auto& [i, pending] : starting) {
    PlacedGauge& p = *arranged[i];
    try {
      pending->wait();
      start_gauge(p, *pending);
      p.gauge->install();
    } catch (const ModuleError& e) {
      host_.warn(one_line(e.what()) + "; its place on the panel stays empty");
      arranged[i].reset();
    }
  }
  // The gauges no longer placed go, with any replacement still on its way to them.
  for (auto& p : old) {
    if (!p) continue;
    std::erase_if(reloads_, [&](const PendingReload& r) { return r.place == p.get(); });
    if (p->gauge && p->gauge->installed()) p->gauge->kill();
  }
  old.clear();

  design_ = std::move(next);
  for (auto& p : arranged) {
    if (!p) continue;
    if (p->module) place(*p);
    placed_.push_back(std::move(p));
  }
  if (design_.width <= 0 || design_.height <= 0) {
    design_.width = design_.height = 0;
    for (auto& p : placed_) {
      design_.width = std::max(design_.width, p->x + p->width);
      design_.height = std::max(design_.height, p->y + p->height);
    }
    design_.width = std::max(design_.width, 1.0);
    design_.height = std::max(design_.height, 1.0);
  }
  ++arrangement_;
}

}  // namespace panel
