# Where an installed panel keeps its files, under the prefix of the user's
# choice. The program folder holds the panel, its worker, the module folder
# and the panels (a link to the shared data), so that the panel finds all of
# them beside its own file, as in the build tree; bin/panel links to it.
set(PANEL_INSTALL_PROGRAM_DIR lib/jet-panel)
set(PANEL_INSTALL_DATA_DIR share/jet-panel)
set(PANEL_INSTALL_INCLUDE_DIR include/jet-panel)
set(PANEL_INSTALL_KIT_DIR lib/jet-panel/kit)
set(PANEL_INSTALL_CMAKE_DIR lib/cmake/PanelGauge)
set(PANEL_INSTALL_DOC_DIR share/doc/jet-panel)

# The version of the panel and of its kit (the CMake package and the Debian packages).
set(PANEL_VERSION 1.0.0)
