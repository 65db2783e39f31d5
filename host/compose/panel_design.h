// Panel designs: where each gauge stands.
#pragma once

#include <string>

#include "host/compose/panel_view.h"

namespace panel {

// Every module of a folder side by side in rows, each at its default width.
PanelDesign design_of_all_modules(const std::string& module_dir);

// The panel the window opens with: the shipped default layout when it can be
// read, else every module in rows.
PanelDesign default_panel_design(const std::string& module_dir);

// The folder of the shipped layouts and scenarios: $PANEL_DATA_DIR, or the
// "panels" folder beside the running program.
std::string default_panels_dir();

}  // namespace panel
