// Panel designs: where each gauge stands, from a layout file or made up.
#pragma once

#include <string>

#include "host/compose/panel_view.h"
#include "host/panel/layout.h"

namespace panel {

// A layout's gauges on its background, shapes and labels.
PanelDesign design_from_layout(const Layout& layout);

// Every module of a folder side by side in rows, each at its default width.
PanelDesign design_of_all_modules(const std::string& module_dir);

// The folder of the shipped layouts and scenarios: $PANEL_DATA_DIR, or the
// "panels" folder beside the running program.
std::string default_panels_dir();
std::string default_layout_path();
std::string default_scenario_path();

// The panel the window opens with: the shipped default layout when there is
// one, else every module in rows. Throws LayoutError for a broken layout.
PanelDesign default_panel_design(const std::string& module_dir);

}  // namespace panel
