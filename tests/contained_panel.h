// The small panel the containment tests fly a misbehaving gauge in: the gauge
// under test in the top-left corner, three shipped gauges beside and below
// it. The reference panel is the same without the gauge under test, so the
// shipped gauges' pixels can be compared between the two.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/compose/panel_design.h"
#include "host/compose/panel_view.h"

namespace panel::test {

// `module` empty: the reference panel.
inline PanelDesign panel_beside_shipped(const std::string& module) {
  PanelDesign d;
  d.width = 360;
  d.height = 200;
  if (!module.empty()) d.gauges.push_back({.module = module, .x = 0, .y = 0, .width = 40, .height = 40});
  d.gauges.push_back({.module = "pitot_heat", .x = 60, .y = 0});
  d.gauges.push_back({.module = "airspeed_mach", .x = 180, .y = 0});
  d.gauges.push_back({.module = "speedbrake_light", .x = 0, .y = 150});
  return d;
}

// The pixels of one rectangle of an image surface, row by row.
inline std::vector<uint32_t> pixels_in(cairo_surface_t* s, const PanelView::Rect& r) {
  cairo_surface_flush(s);
  std::vector<uint32_t> out;
  for (int y = r.y; y < r.y + r.h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    out.insert(out.end(), row + r.x, row + r.x + r.w);
  }
  return out;
}

}  // namespace panel::test
