// The running panel as the server sees it, over today's PanelView: the
// view runs the gauges (their updates, display states and the mouse), and
// each picture here draws their display states with renderers of its own at
// its own scale, over the design's background, so that a browser at any
// scale never disturbs the window's view. The gauges' drawing itself is the
// host's GaugeRenderer, as in the window.
#pragma once

#include <cairo.h>

#include "host/compose/panel_view.h"
#include "host/serve/running_panel.h"

namespace panel::serve {

class PanelViewPictures final : public RunningPanel {
 public:
  // `design` gives the panel's paint (colour, shapes and labels): the one
  // the view was made from.
  PanelViewPictures(PanelView& view, PanelDesign design);

  double width() const override { return view_.width(); }
  double height() const override { return view_.height(); }
  std::vector<PlacedGauge> gauges() const override;
  std::unique_ptr<PanelPicture> picture(const PanelBox& box, const std::vector<size_t>& only, double scale) override;
  void press(double x, double y) override;
  void release() override;
  std::string tooltip_at(double x, double y) const override;

 private:
  PanelView& view_;
  PanelDesign design_;
};

}  // namespace panel::serve
