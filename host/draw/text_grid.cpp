#include "text_grid.h"

#include <algorithm>

#include "frame/element.h"

namespace panel {

TextGrid lay_out_text(double x, double y, double w, double h, uint32_t max_chars, size_t length, uint32_t draw_text_flags,
                      const FontMetrics& metrics) {
  TextGrid g;
  g.box_x = x;
  g.cells = int(std::max<size_t>({size_t(max_chars), length, size_t(1)}));
  g.cell_width = w / g.cells;
  const double advance = metrics.advance > 0 ? metrics.advance : 0.6;
  const double line = metrics.ascent + metrics.descent > 0 ? metrics.ascent + metrics.descent : 1.0;
  g.em = std::max(0.0, std::min(g.cell_width / advance, h / line));
  // A centred text that leaves an odd number of cells free keeps the spare
  // cell on its right, so it still starts on a cell the gauge laid out.
  if (draw_text_flags & frame::DrawTextFlags::CentreHorizontally) g.first_cell = int((size_t(g.cells) - length) / 2);
  const double ascent = metrics.ascent * g.em;
  if (draw_text_flags & frame::DrawTextFlags::CentreVertically) g.baseline = y + (h - line * g.em) / 2 + ascent;
  else g.baseline = y + ascent;
  return g;
}

}  // namespace panel
