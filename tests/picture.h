// Small pictures of gauges for tests: drawn by the host's renderer from a
// module file's declarations and a display state, and read back as pixels;
// and where the ink of a text lies in them, in gauge pixels.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/geometry.h"
#include "host/draw/renderer.h"
#include "host/evaluate/display.h"
#include "host/load/module_file.h"

namespace panel::test {

// A part of a gauge's picture: `region` in gauge pixels, drawn at `scale`
// device pixels per gauge pixel over transparency.
struct Picture {
  frame::Box region{};
  double scale = 1;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, premultiplied, row by row
  uint32_t argb(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t rgb(int x, int y) const { return argb(x, y) & 0xFFFFFF; }
  uint32_t alpha(int x, int y) const { return argb(x, y) >> 24; }
};

inline Picture draw_picture(const ModuleFile& module, const std::vector<ElementDisplay>& display, double scale,
                            Lighting lighting = Lighting::Day, frame::Box region = {}) {
  GaugeRenderer renderer(module, scale);
  if (region.width <= 0 || region.height <= 0) {
    const frame::Size bg = module.background_size();
    region = {0, 0, bg.width, bg.height};
  }
  Picture p{region, scale, int(std::ceil(region.width * scale)), int(std::ceil(region.height * scale)), {}};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
  cairo_t* cr = cairo_create(s);
  cairo_translate(cr, -region.x * scale, -region.y * scale);
  renderer.draw(cr, display, lighting);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  for (int y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    p.pixels.insert(p.pixels.end(), row, row + p.width);
  }
  cairo_surface_destroy(s);
  return p;
}

// How much of a pixel is ink, from 0 to 1.
using InkWeight = std::function<double(uint32_t argb)>;

// Ink is whatever differs from the box fill; a pixel nothing was drawn on is none.
inline InkWeight ink_unlike(uint32_t fill_rgb) {
  return [fill_rgb](uint32_t argb) {
    if ((argb >> 24) == 0) return 0.0;
    int d = 0;
    for (int shift : {16, 8, 0}) d = std::max(d, std::abs(int((argb >> shift) & 0xFF) - int((fill_rgb >> shift) & 0xFF)));
    return d / 255.0;
  };
}

// Ink in the red channel only, above the box fill's: the yellow of
// highlighted characters among green ones.
inline InkWeight ink_of_red(uint32_t fill_rgb) {
  const int fill = int((fill_rgb >> 16) & 0xFF);
  return [fill](uint32_t argb) { return std::max(0, int((argb >> 16) & 0xFF) - fill) / double(255 - std::min(fill, 254)); };
}

// A part of a gauge in gauge pixels.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool contains_x(double px) const { return px >= x && px < x + width; }
};

// Where the ink of a part of the picture lies, in gauge pixels. The extent
// counts the columns and rows whose strongest pixel is at least a quarter ink.
struct Ink {
  double weight = 0;
  double centre_x = 0, centre_y = 0;  // weighted by ink
  double left = 0, right = 0, top = 0, bottom = 0;
  double width() const { return right - left; }
};

namespace detail {

struct PixelSpan {
  int x0, y0, x1, y1;  // device pixels of the picture, [x0, x1) x [y0, y1)
};

inline PixelSpan span_of(const Picture& p, const Rect& r) {
  return {std::max(0, int(std::lround((r.x - p.region.x) * p.scale))),
          std::max(0, int(std::lround((r.y - p.region.y) * p.scale))),
          std::min(p.width, int(std::lround((r.x + r.width - p.region.x) * p.scale))),
          std::min(p.height, int(std::lround((r.y + r.height - p.region.y) * p.scale)))};
}

inline Ink ink_of_span(const Picture& p, const PixelSpan& s, const InkWeight& weight) {
  Ink ink;
  double sx = 0, sy = 0;
  int col0 = s.x1, col1 = s.x0 - 1, row0 = s.y1, row1 = s.y0 - 1;
  for (int y = s.y0; y < s.y1; ++y)
    for (int x = s.x0; x < s.x1; ++x) {
      const double w = weight(p.argb(x, y));
      ink.weight += w;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
      if (w >= 0.25) {
        col0 = std::min(col0, x);
        col1 = std::max(col1, x);
        row0 = std::min(row0, y);
        row1 = std::max(row1, y);
      }
    }
  if (ink.weight <= 0) return ink;
  ink.centre_x = p.region.x + sx / ink.weight / p.scale;
  ink.centre_y = p.region.y + sy / ink.weight / p.scale;
  if (col1 >= col0) {
    ink.left = p.region.x + col0 / p.scale;
    ink.right = p.region.x + (col1 + 1) / p.scale;
    ink.top = p.region.y + row0 / p.scale;
    ink.bottom = p.region.y + (row1 + 1) / p.scale;
  }
  return ink;
}

}  // namespace detail

inline Ink ink_in(const Picture& p, const Rect& r, const InkWeight& weight) {
  return detail::ink_of_span(p, detail::span_of(p, r), weight);
}

// The separate marks across `r` (words, dots), left to right: runs of inked
// columns (a quarter ink or more) split where `gap` gauge pixels stay blank.
// Each mark takes the faint fringe up to halfway to its neighbours.
inline std::vector<Ink> marks_in(const Picture& p, const Rect& r, const InkWeight& weight, double gap) {
  const detail::PixelSpan s = detail::span_of(p, r);
  std::vector<int> inked;
  for (int x = s.x0; x < s.x1; ++x) {
    double strongest = 0;
    for (int y = s.y0; y < s.y1; ++y) strongest = std::max(strongest, weight(p.argb(x, y)));
    if (strongest >= 0.25) inked.push_back(x);
  }
  std::vector<std::pair<int, int>> runs;  // first and last inked column
  const int gap_px = int(std::ceil(gap * p.scale));
  for (size_t i = 0; i < inked.size();) {
    size_t j = i;
    while (j + 1 < inked.size() && inked[j + 1] - inked[j] <= gap_px) ++j;
    runs.push_back({inked[i], inked[j]});
    i = j + 1;
  }
  std::vector<Ink> marks;
  for (size_t k = 0; k < runs.size(); ++k) {
    const int left = k == 0 ? s.x0 : (runs[k - 1].second + runs[k].first + 1) / 2;
    const int right = k + 1 == runs.size() ? s.x1 : (runs[k].second + runs[k + 1].first + 1) / 2;
    marks.push_back(detail::ink_of_span(p, {left, s.y0, right, s.y1}, weight));
  }
  return marks;
}

}  // namespace panel::test
