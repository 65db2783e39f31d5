/*
 * Fits the panel into the window and converts points between window units and device pixels.
 */
#include "letterbox.h"

#include <algorithm>
#include <cmath>

namespace panel {

Letterbox fit_panel(double panel_width, double panel_height, int drawable_width, int drawable_height) {
  Letterbox box;
  const int dw = std::max(1, drawable_width), dh = std::max(1, drawable_height);
  // Written as negations so that NaN is refused along with zero and negative sizes, before the
  // divisions; the default box is returned.
  if (!(panel_width > 0) || !(panel_height > 0)) return box;
  // The tighter side decides: 640 x 480 in 1600 x 900 gives min(2.5, 1.875), a 1200 x 900 frame
  // with x = 200.
  box.scale = std::min(dw / panel_width, dh / panel_height);
  box.width = std::max(1, int(std::lround(panel_width * box.scale)));
  box.height = std::max(1, int(std::lround(panel_height * box.scale)));
  box.x = std::max(0, (dw - box.width) / 2);
  box.y = std::max(0, (dh - box.height) / 2);
  return box;
}

void Letterbox::window_to_frame(double wx, double wy, double pixels_per_unit, double& fx, double& fy) const {
  fx = wx * pixels_per_unit - x;
  fy = wy * pixels_per_unit - y;
}

void Letterbox::panel_to_window(double px, double py, double pixels_per_unit, double& wx, double& wy) const {
  const double k = pixels_per_unit > 0 ? pixels_per_unit : 1.0;
  wx = (px * scale + x) / k;
  wy = (py * scale + y) / k;
}

}  // namespace panel
