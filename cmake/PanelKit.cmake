# The installable panel and gauge kit.
#
#   cmake --install build/default --prefix DIR    the panel, its worker, the shipped
#                                                 modules and panels, and the kit
#   cpack -G DEB (in the build folder)            jet-panel and jet-panel-kit packages
#
# Installed (InstallLayout.cmake names the folders):
#   bin/panel                        a link to lib/jet-panel/panel
#   lib/jet-panel/                   panel, panel-gauge-worker, modules/, panels (a link)
#   share/jet-panel/panels/          the shipped layouts and scenarios
#   include/jet-panel/               the frame's headers, the painting helpers, the
#                                    calibration and the kit's own helpers (kit/)
#   lib/jet-panel/kit/               the painting helpers' and calibration's libraries,
#                                    the frame's objects
#   lib/cmake/PanelGauge/            find_package(PanelGauge): add_gauge_module
#
# The panel component is what runs the panel; the kit component is what
# builds gauges for it.
include(CMakePackageConfigHelpers)

# The names a module's build uses, the same inside this tree as from an
# installed kit.
add_library(PanelGauge::frame_headers ALIAS frame_headers)
add_library(PanelGauge::frame_objects ALIAS frame_objects)
add_library(PanelGauge::art ALIAS art)
add_library(PanelGauge::calibration ALIAS panel_calibration)

# An include folder inside the source or build tree is the build's own;
# installed, the kit's include folder stands for it.
function(_panel_kit_relocatable_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(out "")
  if(dirs)
    foreach(dir ${dirs})
      if(dir MATCHES "^\\$<")
        list(APPEND out "${dir}")
      else()
        list(APPEND out "$<BUILD_INTERFACE:${dir}>")
      endif()
    endforeach()
  endif()
  list(APPEND out "$<INSTALL_INTERFACE:${PANEL_INSTALL_INCLUDE_DIR}>")
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${out}")
endfunction()

foreach(pair "frame_headers;frame_headers" "frame_objects;frame_objects" "art;art" "panel_calibration;calibration")
  list(GET pair 0 target)
  list(GET pair 1 export_name)
  _panel_kit_relocatable_includes(${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
endforeach()

# A kit built under the sanitizers hands their runtime on to every module and
# painter built with it, since its libraries and objects call into it.
if(PANEL_SANITIZE)
  target_link_options(frame_headers INTERFACE -fsanitize=address,undefined)
endif()

install(TARGETS frame_headers frame_objects art panel_calibration
  EXPORT PanelGaugeTargets
  ARCHIVE DESTINATION ${PANEL_INSTALL_KIT_DIR} COMPONENT kit
  OBJECTS DESTINATION ${PANEL_INSTALL_KIT_DIR}/objects COMPONENT kit)
install(EXPORT PanelGaugeTargets NAMESPACE PanelGauge:: DESTINATION ${PANEL_INSTALL_CMAKE_DIR} COMPONENT kit)

# Headers, at the paths the modules and painters include them by.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/frame/ DESTINATION ${PANEL_INSTALL_INCLUDE_DIR}/frame COMPONENT kit
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/art/ DESTINATION ${PANEL_INSTALL_INCLUDE_DIR}/art COMPONENT kit
  FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kit/ DESTINATION ${PANEL_INSTALL_INCLUDE_DIR}/kit COMPONENT kit
  FILES_MATCHING PATTERN "*.h" PATTERN "templates" EXCLUDE)
# The calibration's headers, wherever in the host its sources stand.
get_target_property(calibration_sources panel_calibration SOURCES)
get_target_property(calibration_source_dir panel_calibration SOURCE_DIR)
foreach(source ${calibration_sources})
  get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${calibration_source_dir})
  string(REGEX REPLACE "\\.cpp$" ".h" header ${absolute})
  if(EXISTS ${header})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(relative_dir ${relative} DIRECTORY)
    install(FILES ${header} DESTINATION ${PANEL_INSTALL_INCLUDE_DIR}/${relative_dir} COMPONENT kit)
  endif()
endforeach()

# The package: the module function and what it reads beside it.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PanelGaugeConfig.cmake.in
  ${CMAKE_BINARY_DIR}/PanelGaugeConfig.cmake
  INSTALL_DESTINATION ${PANEL_INSTALL_CMAKE_DIR}
  PATH_VARS PANEL_INSTALL_PROGRAM_DIR PANEL_INSTALL_INCLUDE_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/PanelGaugeConfigVersion.cmake
  VERSION ${PANEL_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/PanelGaugeConfig.cmake
  ${CMAKE_BINARY_DIR}/PanelGaugeConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/GaugeModule.cmake
  ${PROJECT_SOURCE_DIR}/cmake/resources.S.in
  ${FRAME_EXPORTS_MAP}
  DESTINATION ${PANEL_INSTALL_CMAKE_DIR} COMPONENT kit)

# The panel: its program folder, the shared panels and the link on the path.
install(TARGETS panel panel_gauge_worker RUNTIME DESTINATION ${PANEL_INSTALL_PROGRAM_DIR} COMPONENT panel)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/panels/ DESTINATION ${PANEL_INSTALL_DATA_DIR}/panels COMPONENT panel)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
file(CREATE_LINK ../lib/jet-panel/panel ${CMAKE_BINARY_DIR}/install_links/panel SYMBOLIC)
file(CREATE_LINK ../../share/jet-panel/panels ${CMAKE_BINARY_DIR}/install_links/panels SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install_links/panel DESTINATION bin COMPONENT panel)
install(FILES ${CMAKE_BINARY_DIR}/install_links/panels DESTINATION ${PANEL_INSTALL_PROGRAM_DIR} COMPONENT panel)
install(FILES ${PROJECT_SOURCE_DIR}/docs/making-a-gauge.md DESTINATION ${PANEL_INSTALL_DOC_DIR} COMPONENT kit)

# Debian packages: jet-panel (the panel) and jet-panel-kit (building gauges).
set(CPACK_PACKAGE_NAME jet-panel)
set(CPACK_PACKAGE_VERSION ${PANEL_VERSION})
set(CPACK_PACKAGE_CONTACT "Panel maintainers <panel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Instrument panel of a twin-engine jet, and a kit to make its gauges")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL panel kit)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PANEL_PACKAGE_NAME jet-panel)
set(CPACK_DEBIAN_PANEL_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PANEL_PACKAGE_SHLIBDEPS ON)
# The gauges' texts are drawn in Liberation Sans and Mono, found through fontconfig.
set(CPACK_DEBIAN_PANEL_PACKAGE_DEPENDS "fonts-liberation2, fontconfig")
set(CPACK_DEBIAN_KIT_PACKAGE_NAME jet-panel-kit)
set(CPACK_DEBIAN_KIT_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_KIT_PACKAGE_DEPENDS
  "jet-panel (= ${PANEL_VERSION}), cmake (>= 3.25), g++ (>= 4:12), pkg-config, libcairo2-dev")
set(CPACK_COMPONENT_PANEL_DESCRIPTION "The panel window and headless pictures, its gauge worker, the shipped gauges and panels")
set(CPACK_COMPONENT_KIT_DESCRIPTION "Headers, libraries and the CMake package (find_package(PanelGauge)) to build gauge modules")
include(CPack)

# `panel new` writes its folders from kit/templates, built into the program so
# that an installed panel needs no files beside it. Editing a template
# configures again.
file(GLOB_RECURSE kit_templates RELATIVE ${PROJECT_SOURCE_DIR}/kit/templates CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/templates/*)
list(SORT kit_templates)
set(kit_template_entries "")
foreach(template ${kit_templates})
  file(READ ${PROJECT_SOURCE_DIR}/kit/templates/${template} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/kit/templates/${template})
  if(text MATCHES "\\)panel_template\"")
    message(FATAL_ERROR "kit/templates/${template} holds the text that ends its embedding")
  endif()
  string(APPEND kit_template_entries "    {\"${template}\", R\"panel_template(${text})panel_template\"},\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/generated/kit_templates.cpp.new
"// Written by the build from kit/templates: the files `panel new` fills in.
#include \"host/cli/kit_commands.h\"

#include <array>

namespace panel {

namespace {
const TemplateFile Files[] = {
${kit_template_entries}};
}  // namespace

std::span<const TemplateFile> template_files() { return Files; }

}  // namespace panel
")
# Copied only when changed, so that configuring again rebuilds nothing.
configure_file(${CMAKE_BINARY_DIR}/generated/kit_templates.cpp.new ${CMAKE_BINARY_DIR}/generated/kit_templates.cpp COPYONLY)
target_sources(panel_cli PRIVATE ${PROJECT_SOURCE_DIR}/host/cli/kit_commands.cpp ${CMAKE_BINARY_DIR}/generated/kit_templates.cpp)

# Everything cmake --install installs, and nothing else (no tests, no
# benchmarks): cmake --build --preset default --target panel_kit.
get_property(kit_shipped_modules GLOBAL PROPERTY PANEL_MODULES)
add_custom_target(panel_kit)
add_dependencies(panel_kit panel panel_gauge_worker panel_data frame_objects art panel_calibration ${kit_shipped_modules})
