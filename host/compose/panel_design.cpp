#include "panel_design.h"

#include <algorithm>
#include <filesystem>

namespace panel {

PanelDesign design_of_all_modules(const std::string& module_dir) {
  PanelDesign d;
  constexpr double RowWidth = 900, Gap = 12;
  double x = Gap, y = Gap, row_height = 0;
  for (const std::string& file : find_module_files(module_dir)) {
    std::unique_ptr<ModuleFile> m;
    try {
      m = ModuleFile::open(file);
    } catch (const ModuleError&) {
      continue;  // told when the panel loads it
    }
    const frame::Size bg = m->background_size();
    const double w = m->gauge().default_width_mm * PanelPixelsPerMm;
    const double h = bg.width > 0 ? w * bg.height / bg.width : w;
    if (x + w > RowWidth && x > Gap) {
      x = Gap;
      y += row_height + Gap;
      row_height = 0;
    }
    d.gauges.push_back({file, x, y, w, h});
    x += w + Gap;
    row_height = std::max(row_height, h);
  }
  d.width = RowWidth;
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

PanelDesign default_panel_design(const std::string& module_dir) { return design_of_all_modules(module_dir); }

}  // namespace panel
