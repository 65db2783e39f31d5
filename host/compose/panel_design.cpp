/*
 * Builds the design a panel opens with, either by packing modules into rows or by translating a
 * parsed layout. The default design looks for the layout file first and turns to the rows only
 * when none is found, so a layout that fails to load raises its error instead of being passed
 * over. A layout's shapes and labels become a paint callback working in panel pixels; the
 * transform on the Cairo context it is given sets the scale.
 */
#include "panel_design.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/contain/described_module.h"

namespace panel {

PanelDesign design_of_all_modules(const std::string& module_dir) {
  PanelDesign d;
  constexpr double RowWidth = 1400, Gap = 16;
  double x = Gap, y = Gap, row_height = 0;
  for (const std::string& file : find_module_files(module_dir)) {
    std::unique_ptr<DescribedModule> m;
    try {
      m = open_described_module(file);
    } catch (const ModuleError&) {
      continue;  // told when the panel loads it
    }
    const frame::Size bg = m->background_size();
    const double w = m->default_width_mm() * d.pixels_per_mm;
    // Keeps the background's proportions: one of 200 x 100 shown 300 wide becomes 150 high. A
    // background without width gives a square, which avoids dividing by zero.
    const double h = bg.width > 0 ? w * bg.height / bg.width : w;
    // With x at 1000 a gauge 500 wide wraps to the next row. One 1500 wide at the start of a row
    // stays there, since a new row would give it no more room.
    if (x + w > RowWidth && x > Gap) {
      x = Gap;
      y += row_height + Gap;
      row_height = 0;
    }
    d.gauges.push_back({.module = file, .x = x, .y = y, .width = w, .height = h});
    x += w + Gap;
    row_height = std::max(row_height, h);
  }
  d.width = RowWidth;
  // y is still the top of the last row, so that row's height is added here.
  d.height = y + row_height + Gap;
  return d;
}

std::string default_panels_dir() {
  if (const char* env = std::getenv("PANEL_DATA_DIR"); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "panels";
  return (exe.parent_path() / "panels").string();
}

std::string default_layout_path() { return default_panels_dir() + "/default_layout.toml"; }
std::string default_scenario_path() { return default_panels_dir() + "/demo_flight.toml"; }

PanelDesign design_from_layout(const Layout& layout) {
  PanelDesign d;
  d.width = layout.width;
  d.height = layout.height;
  d.pixels_per_mm = layout.pixels_per_mm;
  d.colour = uint32_t(layout.background.r) << 16 | uint32_t(layout.background.g) << 8 | layout.background.b;
  for (const GaugePlacement& g : layout.gauges)
    d.gauges.push_back({.module = g.module, .x = g.x, .y = g.y, .width = g.width.value_or(0), .width_mm = g.width_mm.value_or(0),
                         .height = g.height.value_or(0), .tooltip = g.tooltip});
  // The callback keeps its own copies, as it may run after the layout is gone.
  auto shapes = layout.shapes;
  auto labels = layout.labels;
  d.paint_background = [shapes, labels](cairo_t* cr) {
    auto set = [cr](const Colour& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); };
    for (const PanelShape& s : shapes) {
      cairo_new_path(cr);
      set(s.colour);
      if (s.kind == PanelShape::Kind::Line) {
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x2, s.y2);
        cairo_set_line_width(cr, s.line_width);
        cairo_stroke(cr);
        continue;
      }
      // At most half the shorter side, so that corners cannot overlap: radius 30 on 100 x 40
      // becomes 20.
      const double r = std::min(s.radius, std::min(s.width, s.height) / 2);
      if (r > 0) {
        // Cairo joins the arcs with the straight sides; closing the path adds the top one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, s.x + s.width - r, s.y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, s.x + s.width - r, s.y + s.height - r, r, 0, M_PI / 2);
        cairo_arc(cr, s.x + r, s.y + s.height - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, s.x + r, s.y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
      } else {
        cairo_rectangle(cr, s.x, s.y, s.width, s.height);
      }
      if (s.kind == PanelShape::Kind::Rect) {
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, s.line_width);
        cairo_stroke(cr);
      }
    }
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (const PanelLabel& l : labels) {
      // The size is the letter height; capitals stand about 0.72 em tall.
      cairo_set_font_size(cr, l.size / 0.72);
      cairo_text_extents_t e;
      cairo_text_extents(cr, l.text.c_str(), &e);
      double x = l.x;
      if (l.align == PanelLabel::Align::Centre) x -= e.x_advance / 2;
      else if (l.align == PanelLabel::Align::Right) x -= e.x_advance;
      set(l.colour);
      // l.y is the top of the capitals, but Cairo places text by its baseline, one letter height
      // lower.
      cairo_move_to(cr, x, l.y + l.size);
      cairo_show_text(cr, l.text.c_str());
    }
  };
  return d;
}

PanelDesign default_panel_design(const std::string& module_dir) {
  std::error_code ec;
  if (std::filesystem::exists(default_layout_path(), ec)) return design_from_layout(load_layout(default_layout_path()));
  return design_of_all_modules(module_dir);
}

}  // namespace panel
