// Where the panel stands in the window: as large as the window allows with
// the panel's proportions kept, centred, the rest of the window left as bars.
// The panel is drawn at exactly this size in device pixels, so it is never
// scaled again on its way to the screen.
#pragma once

namespace panel {

struct Letterbox {
  double scale = 1;          // device pixels per panel pixel
  int x = 0, y = 0;          // the frame's top-left corner in the drawable, device pixels
  int width = 1, height = 1; // the frame's size in device pixels

  // A point of the window (in the window's own units, `pixels_per_unit`
  // device pixels each) as a device pixel of the frame.
  void window_to_frame(double wx, double wy, double pixels_per_unit, double& fx, double& fy) const;
  // A panel pixel as a point of the window, in the window's own units.
  void panel_to_window(double px, double py, double pixels_per_unit, double& wx, double& wy) const;
  bool contains_frame_point(double fx, double fy) const { return fx >= 0 && fy >= 0 && fx < width && fy < height; }
};

// The panel (in panel pixels) fitted into a drawable of device pixels. The
// frame's size is rounded as PanelView rounds its frame.
Letterbox fit_panel(double panel_width, double panel_height, int drawable_width, int drawable_height);

}  // namespace panel
