// Where a string's characters stand in its box. The gauges are laid out for
// a text whose declared number of characters spans the box: dots under mode
// names, digit-stepping areas and highlight ranges are placed per character
// cell. So the box is divided into that many equal cells, the text takes
// whole cells, and each glyph stands centred in its own cell at one size for
// the whole string, the largest at which a glyph fits its cell and the line
// fits the box height.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panel {

// A face's unhinted metrics per unit of em size, so the size computed from
// them does not depend on how a hinted font rounds at one size.
struct FontMetrics {
  double advance = 0.6;   // the widest advance of the printable ASCII characters
  double ascent = 0.8;    // baseline to the top of the line
  double descent = 0.2;   // baseline to the bottom of the line
};

struct TextGrid {
  double box_x = 0;       // left edge of the first cell
  double cell_width = 0;  // every cell's width
  int cells = 0;          // the number of cells across the box
  int first_cell = 0;     // the cell the text's first character stands in
  double em = 0;          // the font size of every glyph
  double baseline = 0;    // the line's baseline

  double cell_left(size_t character) const { return box_x + (double(first_cell) + double(character)) * cell_width; }
  double cell_centre(size_t character) const { return cell_left(character) + cell_width / 2; }
};

// Lays a text of `length` characters into the box (x, y, w, h) declared for
// `max_chars` characters, aligned as `draw_text_flags` say. A text longer
// than declared (which the host's buffer does not let a callback write) gets
// one cell per character, so it still fits the box.
TextGrid lay_out_text(double x, double y, double w, double h, uint32_t max_chars, size_t length, uint32_t draw_text_flags,
                      const FontMetrics& metrics);

}  // namespace panel
