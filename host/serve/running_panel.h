// What the panel's server needs of the running panel: the gauges and where
// they stand, pictures of all or part of the panel at a scale, and the
// pointer. The server is written against this alone; an adapter over the
// panel's view implements it (panel_view_pictures.h).
//
// Every call is made on the thread that runs the panel (the window's loop,
// or `panel serve`'s): the server's own threads never touch the panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace panel::serve {

// Device pixels of a picture.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(const Rect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
};

// Panel pixels, from the panel's top-left.
struct PanelBox {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PlacedGauge {
  std::string module;  // the deliverable's name, as the layout names it
  PanelBox box;
};

// One picture of the panel: a box of it, with all its gauges or a chosen
// set, at a scale (device pixels per panel pixel).
class PanelPicture {
 public:
  virtual ~PanelPicture() = default;
  virtual int width_px() const = 0;
  virtual int height_px() const = 0;
  // Draws into the picture what changed since the last draw (all of it the
  // first time, or after the lighting or a gauge's module changed) and
  // returns the rectangles redrawn. A rectangle redrawn may hold pixels
  // that did not change.
  virtual std::vector<Rect> draw() = 0;
  // The picture: Cairo's ARGB32 (premultiplied, native byte order), opaque.
  virtual const uint8_t* pixels() const = 0;
  virtual int stride() const = 0;
};

class RunningPanel {
 public:
  virtual ~RunningPanel() = default;
  virtual double width() const = 0;  // panel pixels
  virtual double height() const = 0;
  // Every gauge placed, in drawing order.
  virtual std::vector<PlacedGauge> gauges() const = 0;
  // A picture of `box`: the panel's background and the gauges whose indices
  // (into gauges()) are given, or every gauge when `only` is empty.
  virtual std::unique_ptr<PanelPicture> picture(const PanelBox& box, const std::vector<size_t>& only, double scale) = 0;
  // The pointer, at panel pixels: as the window's left button. The panel
  // holds one press at a time; a press elsewhere ends the one before.
  virtual void press(double x, double y) = 0;
  virtual void release() = 0;
  virtual std::string tooltip_at(double x, double y) const = 0;
};

}  // namespace panel::serve
