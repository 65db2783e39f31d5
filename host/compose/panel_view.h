// A whole panel: gauges placed on a panel background, updated together and
// drawn into one frame buffer. Only the gauges whose display state changed
// since the last frame are redrawn, and the result is the same, pixel for
// pixel, as drawing the whole panel afresh.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/draw/renderer.h"
#include "host/contain/contained_gauge.h"
#include "host/contain/described_module.h"
#include "host/evaluate/gauge_instance.h"
#include "host/evaluate/host.h"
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

class PanelView {
 public:
  // Loads every module of the design; one that is missing or refused is
  // told once (through the host's warnings) and its place left empty.
  // Contained, each gauge runs in a worker process of its own
  // (host/contain/contained_gauge.h); otherwise in this process.
  // Throws ModuleError when the module folder cannot be used, and
  // LayoutError when the panel at this scale is too large a picture.
  PanelView(Host& host, const PanelDesign& design, const std::string& module_dir, double scale = 1.0,
            bool contained = false);
  ~PanelView();

  Host& host() { return host_; }
  double width() const { return design_.width; }
  double height() const { return design_.height; }

  // Device pixels per panel pixel. Prepares every bitmap again at the new
  // scale; a scale that would make too large a picture is ignored.
  void set_scale(double scale);
  double scale() const { return scale_; }
  int frame_width() const;
  int frame_height() const;
  void set_lighting(Lighting lighting);
  Lighting lighting() const { return lighting_; }

  // One update of the whole panel at the host's present time.
  void update();
  // Whether an update waits for every contained gauge (the default: a
  // picture shows every gauge at that update) or at most FrameDeadline_ms
  // for each, a slower gauge drawn as it last was (a panel that keeps its
  // own pace, the window).
  void set_frame_deadline(bool on) { frame_deadline_ = on; }
  bool frame_deadline() const { return frame_deadline_; }
  // Draws into the frame buffer what changed since the last draw (or all of
  // it). Returns the device rectangles redrawn.
  struct Rect {
    int x, y, w, h;
  };
  std::vector<Rect> draw(bool everything = false);
  cairo_surface_t* frame() const { return frame_; }

  // The mouse, in device pixels of the frame. A held button repeats on the
  // pilot's own clock, so a faster flight does not turn a held knob faster.
  void press(double x, double y);
  void hold(double real_dt_s);  // called once per update while the button may be down
  void release();
  uint32_t help_id_at(double x, double y) const;
  frame::Cursor cursor_at(double x, double y) const;
  // The tooltip over a device point: the host's text for the area's help id,
  // or why the gauge there failed.
  std::string tooltip_at(double x, double y) const;

  // A module file of the panel was replaced: every gauge placed from it is
  // killed and installed afresh from the new file, placed as the new file
  // would be at the start, and the panel redrawn.
  // A replacement that fails its checks or trial is refused in one line
  // (through the host's warnings) and its place marked as failed. Returns
  // the number of gauges installed afresh.
  // Waits for the replacement's trial.
  int reload(const std::string& path);
  // The same in two halves, so that a window's loop never waits for a
  // trial: begin_reload starts describing the new file (the old gauge runs
  // on meanwhile), finish_reloads swaps in every replacement whose worker
  // has described it (or refuses it) and never blocks. It returns the
  // number of gauges installed afresh.
  void begin_reload(const std::string& path);
  int finish_reloads();
  bool reloads_pending() const { return !reloads_.empty(); }
  bool contained() const { return contained_; }

  // The panel arranged afresh from another design (a layout edited, or read
  // again from its file) while the flight goes on: a gauge whose module the
  // new design still places (matched by module, in order) keeps running and
  // moves, a new one is installed, one no longer placed is killed, and the
  // panel's size, colour and background are the new design's. Throws
  // LayoutError, changing nothing, when the new panel at this scale is too
  // large a picture. Written in panel_view_rearrange.cpp.
  void rearrange(const PanelDesign& design);

  struct Placed {
    GaugeSlot placement;
    std::string path;  // the module file
    // What the host knows of the module: described by its worker when
    // contained, else the module opened in this process (a ModuleFile).
    std::unique_ptr<ModuleRecord> module;
    std::unique_ptr<GaugeRunner> gauge;
    ContainedGauge* contained = nullptr;  // the same gauge, when it runs in a worker
    std::unique_ptr<GaugeRenderer> renderer;
    double x = 0, y = 0, width = 0, height = 0;  // panel pixels
    uint64_t drawn_version = UINT64_MAX;
    Lighting drawn_lighting = Lighting::Day;
  };
  const std::vector<std::unique_ptr<Placed>>& gauges() const { return placed_; }
  // The gauge under a device point and the point in its own pixels.
  const Placed* gauge_at(double x, double y, double& gx, double& gy) const;
  Rect device_rect(const Placed& p) const;

  // Draws every mouse area's outline over the frame (a gauge maker's view).
  void draw_hotspots(cairo_t* cr) const;

 private:
  void rebuild_surfaces(bool renderers = true);  // renderers: every gauge's bitmaps prepared again too
  void check_picture_size() const;  // throws LayoutError
  void make_renderer(Placed& p);
  // Where a gauge stands and how large, from its slot and its module.
  void place(Placed& p) const;
  // Takes the described module and its worker into the place, or throws
  // ModuleError when it was refused.
  void start_gauge(Placed& p, PendingModule& pending);
  bool swap_in(Placed& p, PendingModule& pending);
  void draw_gauge_clipped(cairo_t* cr, const Placed& p, const Rect& clip);
  void draw_failed(cairo_t* cr, const Placed& p);

  Host& host_;
  PanelDesign design_;
  bool contained_ = false;
  std::string module_dir_;  // where a rearranged design's new modules are found
  bool frame_deadline_ = false;
  double scale_ = 1.0;
  Lighting lighting_ = Lighting::Day;
  std::vector<std::unique_ptr<Placed>> placed_;
  cairo_surface_t* background_ = nullptr;
  cairo_surface_t* frame_ = nullptr;
  bool frame_valid_ = false;
  Placed* pressed_ = nullptr;
  double input_clock_s_ = 0;
  struct PendingReload {
    Placed* place;
    std::unique_ptr<PendingModule> pending;
  };
  std::vector<PendingReload> reloads_;
};

}  // namespace panel
