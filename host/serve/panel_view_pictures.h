// The running panel as the server sees it, over the panel's view: the
// running panel runs the gauges (their updates, display states and the
// mouse), and each picture here is a picture of it of its own
// (host/compose/panel_picture.h) at its own scale, so that a browser at any
// scale never disturbs the window's. The drawing is the window's own.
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
