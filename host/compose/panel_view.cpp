#include "panel_view.h"

#include <cstdio>

#include "host/load/regular_file.h"
#include "host/panel/layout.h"

namespace panel {

PanelView::PanelView(Host& host, const PanelDesign& design, const std::string& module_dir, double scale, bool contained) {
  if (!(scale > 0)) scale = 1.0;
  if (std::string problem = module_folder_problem(module_dir); !problem.empty())
    throw ModuleError(one_line(module_dir) + ": " + problem);
  // A design that states its size is told too large before any module loads.
  if (design.width > 0 && design.height > 0) {
    if (std::string problem = picture_size_problem(design.width * scale, design.height * scale); !problem.empty()) {
      char size[96];
      std::snprintf(size, sizeof size, "the panel of %.0f x %.0f panel pixels at scale %g is ", design.width, design.height, scale);
      throw LayoutError(size + problem);
    }
  }
  panel_ = std::make_unique<RunningPanel>(host, design, module_dir, contained);
  picture_ = std::make_unique<PanelPicture>(*panel_, PictureOptions{.scale = scale});
}

PanelView::~PanelView() = default;

}  // namespace panel
