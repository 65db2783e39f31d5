// The running panel: the gauges placed on it, each running in a worker
// process of its own (host/contain/contained_gauge.h) or in this process,
// updated together; their display states and display versions; the mouse,
// routed at panel coordinates; and the reload of a module whose file is
// replaced. It draws nothing. Any number of pictures of it
// (host/compose/panel_picture.h) draw all or some of its gauges, each at its
// own scale and lighting into its own frame.
//
// Threads: the panel and every picture of it are used from one thread, the
// panel's own (the window's loop, a headless command's); a server's threads
// hand their work to that thread. Nothing here locks.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/contain/contained_gauge.h"
#include "host/contain/described_module.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/host.h"
#include "host/input/held_press.h"
#include "host/load/module_file.h"

namespace panel {

// The largest picture the host draws into: cairo's own limit on a side, and
// an area that keeps one picture (ARGB, 4 bytes a pixel) within 512 MiB.
inline constexpr double MaxPictureSide = 32767;
inline constexpr double MaxPicturePixels = double(1 << 27);
// Why a picture of width x height device pixels cannot be drawn ("25600 x
// 14400 pixels, more than ..."); empty when it can.
std::string picture_size_problem(double width_px, double height_px);

// Where one gauge stands, in panel pixels.
struct GaugeSlot {
  std::string module;  // a deliverable's name or a module file's path
  double x = 0, y = 0;
  double width = 0;     // panel pixels; 0: width_mm, else the module's default width
  double width_mm = 0;  // millimetres at the design's pixels_per_mm
  double height = 0;    // 0: from the width and the background's proportions
  std::string tooltip{};  // the layout's text for the gauge where its own areas give none
};

struct PanelDesign {
  double width = 0, height = 0;  // panel pixels; 0: what the gauges cover
  double pixels_per_mm = 3.0;
  uint32_t colour = 0x2B2D30;
  // Painted once under the gauges, in panel pixels (a layout's plates and labels).
  std::function<void(cairo_t*)> paint_background;
  std::vector<GaugeSlot> gauges;
};

// The help id a failed gauge's place shows; its tooltip is the failure.
inline constexpr uint32_t FailedGaugeHelpId = 0xFFFFFFFFu;
// The help id of a gauge's place that shows the layout's tooltip for it.
inline constexpr uint32_t LayoutTooltipHelpId = 0xFFFFFFFEu;

// One gauge on the panel.
struct PlacedGauge {
  GaugeSlot placement;
  std::string path;  // the module file
  // What the host knows of the module: described by its worker when
  // contained, else the module opened in this process (a ModuleFile). Null
  // for a place whose replacement was refused.
  std::unique_ptr<ModuleRecord> module;
  std::unique_ptr<GaugeRunner> gauge;
  ContainedGauge* contained = nullptr;  // the same gauge, when it runs in a worker
  double x = 0, y = 0, width = 0, height = 0;  // panel pixels
  // Grows each time the place is given a new gauge (a reload): what a
  // picture prepared for the old one (bitmaps, sizes) is stale.
  uint64_t generation = 0;
};

class RunningPanel {
 public:
  // Loads every module of the design; one that is missing or refused is
  // told once (through the host's warnings) and its place left empty.
  // Contained, each gauge runs in a worker process of its own; otherwise in
  // this process. Throws ModuleError when the module folder cannot be used.
  RunningPanel(Host& host, const PanelDesign& design, const std::string& module_dir, bool contained = false);
  ~RunningPanel();
  RunningPanel(const RunningPanel&) = delete;
  RunningPanel& operator=(const RunningPanel&) = delete;

  Host& host() const { return host_; }
  // The design, its size resolved (what the gauges cover when it gave none).
  const PanelDesign& design() const { return design_; }
  double width() const { return design_.width; }
  double height() const { return design_.height; }
  bool contained() const { return contained_; }

  // One update of the whole panel at the host's present time.
  void update();
  // Whether an update waits for every contained gauge (the default: a
  // picture shows every gauge at that update) or at most FrameDeadline_ms
  // for each, a slower gauge drawn as it last was (a panel that keeps its
  // own pace, the window).
  void set_frame_deadline(bool on) { frame_deadline_ = on; }
  bool frame_deadline() const { return frame_deadline_; }

  // In panel order: a later gauge lies over an earlier one where they overlap.
  const std::vector<std::unique_ptr<PlacedGauge>>& gauges() const { return placed_; }
  // The topmost gauge under a panel point, and the point in its own pixels
  // (of its background bitmap); null when there is none.
  const PlacedGauge* gauge_at(double px, double py, double& gx, double& gy) const;
  // A panel point in a gauge's own pixels.
  static void to_gauge(const PlacedGauge& gauge, double px, double py, double& gx, double& gy);

  // The mouse, at panel coordinates. One button is down at a time: a press
  // releases the one before. A held button repeats on the pilot's own
  // clock, so a faster flight does not turn a held knob faster.
  void press(double px, double py);
  // A press on this gauge (a picture showing some gauges routes to those only).
  void press(const PlacedGauge& gauge, double px, double py);
  void hold(double real_dt_s);  // called once per update while the button may be down
  void release();
  uint32_t help_id_at(double px, double py) const;
  frame::Cursor cursor_at(double px, double py) const;
  // The tooltip over a panel point: the host's text for the area's help id,
  // or why the gauge there failed.
  std::string tooltip_at(double px, double py) const;
  // The same for a point known to be on `gauge`.
  static uint32_t help_id_on(const PlacedGauge& gauge, double px, double py);
  static frame::Cursor cursor_on(const PlacedGauge& gauge, double px, double py);
  static std::string tooltip_on(const PlacedGauge& gauge, double px, double py);

  // A picture's drawing of the gauge put Cairo into its error state: the
  // gauge is stopped (contained) or the cause told (in this process).
  void drawing_failed(const PlacedGauge& gauge, const std::string& cause);

  // A module file of the panel was replaced: every gauge placed from it is
  // killed and installed afresh from the new file, placed as the new file
  // would be at the start (its generation grows, so every picture draws it
  // afresh). A replacement that fails its checks or trial is refused in one
  // line (through the host's warnings) and its place marked as failed.
  // Returns the number of gauges installed afresh. Waits for the
  // replacement's trial.
  int reload(const std::string& path);
  // The same in two halves, so that a window's loop never waits for a
  // trial: begin_reload starts describing the new file (the old gauge runs
  // on meanwhile), finish_reloads swaps in every replacement whose worker
  // has described it (or refuses it) and never blocks. It returns the
  // number of gauges installed afresh.
  void begin_reload(const std::string& path);
  int finish_reloads();
  bool reloads_pending() const { return !reloads_.empty(); }

  // The panel arranged afresh from another design (a layout edited, or read
  // again from its file) while the flight goes on: a gauge whose module the
  // new design still places (matched by module, in order) keeps running and
  // moves, a new one is installed, one no longer placed is killed, and the
  // panel's size, colour and background are the new design's. Throws
  // LayoutError, changing nothing, when the new panel at `scale` is too
  // large a picture. Every picture lays itself out afresh at its next draw.
  // Written in panel_rearrange.cpp.
  void rearrange(const PanelDesign& design, double scale);
  // Grows with each rearrangement: a picture's gauges and places are stale.
  uint64_t arrangement() const { return arrangement_; }

 private:
  // Where a gauge stands and how large, from its slot and its module.
  void place(PlacedGauge& p) const;
  // Takes the described module and its worker into the place, or throws
  // ModuleError when it was refused.
  void start_gauge(PlacedGauge& p, PendingModule& pending);
  bool swap_in(PlacedGauge& p, PendingModule& pending);

  Host& host_;
  PanelDesign design_;
  std::string module_dir_;  // where a rearranged design's new modules are found
  bool contained_ = false;
  bool frame_deadline_ = false;
  uint64_t arrangement_ = 0;
  std::vector<std::unique_ptr<PlacedGauge>> placed_;
  // The button held, its target the index of the gauge pressed.
  HeldPress held_;
  struct PendingReload {
    PlacedGauge* place;
    std::unique_ptr<PendingModule> pending;
  };
  std::vector<PendingReload> reloads_;
};

}  // namespace panel
