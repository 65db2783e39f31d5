// A running panel with one picture of it, as the window, headless pictures
// of a layout and the benchmark use it: the panel's gauges
// (host/compose/running_panel.h) and one picture of the whole panel
// (host/compose/panel_picture.h), the mouse taken at the picture's device
// pixels. More pictures of the same panel, each of all or some of its
// gauges at its own scale and lighting, are made on panel():
//
//   PanelPicture radios(view.panel(), {.scale = 2, .gauges = {"radio_panel"}});
//
// Threads: as for the running panel, every call on its thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/compose/panel_picture.h"
#include "host/compose/running_panel.h"

namespace panel {

class PanelView {
 public:
  using Placed = PlacedGauge;
  using Rect = PanelPicture::Rect;

  // Loads every module of the design (RunningPanel). Throws ModuleError when
  // the module folder cannot be used, and LayoutError when the panel at this
  // scale is too large a picture (told before any module loads when the
  // design states its size).
  PanelView(Host& host, const PanelDesign& design, const std::string& module_dir, double scale = 1.0,
            bool contained = false);
  ~PanelView();

  RunningPanel& panel() { return *panel_; }
  const RunningPanel& panel() const { return *panel_; }
  PanelPicture& picture() { return *picture_; }
  const PanelPicture& picture() const { return *picture_; }

  // The running panel's.
  Host& host() { return panel_->host(); }
  double width() const { return panel_->width(); }
  double height() const { return panel_->height(); }
  void update() { panel_->update(); }
  void set_frame_deadline(bool on) { panel_->set_frame_deadline(on); }
  bool frame_deadline() const { return panel_->frame_deadline(); }
  const std::vector<std::unique_ptr<Placed>>& gauges() const { return panel_->gauges(); }
  void hold(double real_dt_s) { panel_->hold(real_dt_s); }
  void release() { panel_->release(); }
  int reload(const std::string& path) { return panel_->reload(path); }
  void begin_reload(const std::string& path) { panel_->begin_reload(path); }
  int finish_reloads() { return panel_->finish_reloads(); }
  bool reloads_pending() const { return panel_->reloads_pending(); }
  bool contained() const { return panel_->contained(); }
  // Arranged afresh (RunningPanel::rearrange) at this picture's scale, the picture following at once.
  void rearrange(const PanelDesign& design) {
    panel_->rearrange(design, picture_->scale());
    picture_->follow_panel();
  }

  // The picture's: device pixels of its frame.
  void set_scale(double scale) { picture_->set_scale(scale); }
  double scale() const { return picture_->scale(); }
  int frame_width() const { return picture_->frame_width(); }
  int frame_height() const { return picture_->frame_height(); }
  void set_lighting(Lighting lighting) { picture_->set_lighting(lighting); }
  Lighting lighting() const { return picture_->lighting(); }
  std::vector<Rect> draw(bool everything = false) { return picture_->draw(everything); }
  cairo_surface_t* frame() const { return picture_->frame(); }
  void press(double x, double y) { picture_->press(x, y); }
  uint32_t help_id_at(double x, double y) const { return picture_->help_id_at(x, y); }
  frame::Cursor cursor_at(double x, double y) const { return picture_->cursor_at(x, y); }
  std::string tooltip_at(double x, double y) const { return picture_->tooltip_at(x, y); }
  const Placed* gauge_at(double x, double y, double& gx, double& gy) const { return picture_->gauge_at(x, y, gx, gy); }
  Rect device_rect(const Placed& p) const { return picture_->device_rect(p); }
  void draw_hotspots(cairo_t* cr) const { picture_->draw_hotspots(cr); }

 private:
  std::unique_ptr<RunningPanel> panel_;
  std::unique_ptr<PanelPicture> picture_;
};

}  // namespace panel
