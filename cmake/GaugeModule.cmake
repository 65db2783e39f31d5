# add_gauge_module(NAME <module> SOURCES <files...> PAINTER <files...> [OUTPUT_DIR <folder>])
#
# Builds one gauge module: a shared library <module>.so exporting only
# Linkage and ImportTable, with its bitmaps painted at build time by the
# PAINTER sources (a program whose main calls art::run_painter) and carried
# inside the file as notes. ART is the older name of PAINTER and means the same.
#
# The module is linked with -Wl,-z,defs: a symbol it uses and nobody defines
# (above all frame::ModuleGauge, the gauge every module must declare) fails
# the build instead of the load.
#
# OUTPUT_DIR is the folder the file is written to: by default the panel's
# module folder (PANEL_MODULE_DIR) inside this project's own build, and
# <build>/modules in a project of your own, where the kit also links in the
# shipped modules so that a layout may place the new gauge beside them
# (panel --modules <build>/modules run --layout ...).
#
# The same function builds the shipped modules and, through
# find_package(PanelGauge), modules outside the tree: it uses only the
# PanelGauge:: targets (the frame, the painting helpers, the calibration)
# and the files beside this one.
set(PANEL_GAUGE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(add_gauge_module)
  cmake_parse_arguments(GM "" "NAME;OUTPUT_DIR" "SOURCES;PAINTER;ART" ${ARGN})
  if(NOT GM_NAME OR NOT GM_NAME MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "add_gauge_module: NAME '${GM_NAME}' is not a module name (lower case letters, digits and _, a letter first)")
  endif()
  if(GM_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_gauge_module(${GM_NAME}): unknown arguments ${GM_UNPARSED_ARGUMENTS}")
  endif()
  list(APPEND GM_PAINTER ${GM_ART})
  if(NOT GM_SOURCES OR NOT GM_PAINTER)
    message(FATAL_ERROR "add_gauge_module(${GM_NAME}): SOURCES and PAINTER are both needed")
  endif()
  set(installed_kit OFF)
  if(NOT TARGET frame_objects)
    set(installed_kit ON)
  endif()
  if(NOT GM_OUTPUT_DIR)
    if(installed_kit)
      set(GM_OUTPUT_DIR ${CMAKE_BINARY_DIR}/modules)
    else()
      set(GM_OUTPUT_DIR ${PANEL_MODULE_DIR})
      set(shipped ON)
    endif()
  endif()
  set(pack ${CMAKE_CURRENT_BINARY_DIR}/${GM_NAME}.bitmaps)

  add_executable(${GM_NAME}_art ${GM_PAINTER})
  target_link_libraries(${GM_NAME}_art PRIVATE PanelGauge::art PanelGauge::frame_headers)
  target_include_directories(${GM_NAME}_art PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_features(${GM_NAME}_art PRIVATE cxx_std_20)
  add_custom_command(
    OUTPUT ${pack}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${GM_NAME}_art> ${pack}
    DEPENDS ${GM_NAME}_art
    COMMENT "Painting the bitmaps of ${GM_NAME}"
    VERBATIM)

  set(PACK ${pack})
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${GM_NAME}_bitmaps.S)
  configure_file(${PANEL_GAUGE_CMAKE_DIR}/resources.S.in ${asm} @ONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${pack})

  if(DEFINED FRAME_EXPORTS_MAP)
    set(exports_map ${FRAME_EXPORTS_MAP})
  else()
    set(exports_map ${PANEL_GAUGE_CMAKE_DIR}/exports.map)
  endif()

  add_library(${GM_NAME} MODULE ${GM_SOURCES} ${asm})
  # The frame's objects (Linkage, ImportTable, the lifecycle forwarding) are
  # linked whole into every module.
  target_link_libraries(${GM_NAME} PRIVATE PanelGauge::frame_objects PanelGauge::frame_headers)
  target_include_directories(${GM_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_features(${GM_NAME} PRIVATE cxx_std_20)
  target_compile_options(${GM_NAME} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  if(PANEL_FUZZ)
    # The host is what is fuzzed. A module's own data carries no redzones, as
    # a module built by anyone else would not, so that the host may read any
    # byte of it that the image holds.
    target_compile_options(${GM_NAME} PRIVATE -fno-sanitize=address)
  else()
    # Under clang's sanitizers a shared object leaves the runtime's symbols to
    # the program, so only the fuzz build goes without.
    target_link_options(${GM_NAME} PRIVATE -Wl,-z,defs)
  endif()
  target_link_options(${GM_NAME} PRIVATE -Wl,--version-script=${exports_map} -Wl,-z,noexecstack)
  set_target_properties(${GM_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${GM_OUTPUT_DIR}
    LINK_DEPENDS ${exports_map})
  if(shipped)
    set_property(GLOBAL APPEND PROPERTY PANEL_MODULES ${GM_NAME})
    install(TARGETS ${GM_NAME} LIBRARY DESTINATION ${PANEL_INSTALL_PROGRAM_DIR}/modules COMPONENT panel)
  endif()
  if(installed_kit AND DEFINED PANEL_GAUGE_SHIPPED_MODULE_DIR)
    _panel_gauge_link_shipped(${GM_OUTPUT_DIR} ${GM_NAME})
  endif()
endfunction()

# A module folder of one's own that also holds the shipped modules, as
# symbolic links to the installed files: the panel loads from one folder, so
# this is what lets a layout place a new gauge beside the shipped ones.
function(_panel_gauge_link_shipped dir own_name)
  file(MAKE_DIRECTORY ${dir})
  file(GLOB shipped_files ${PANEL_GAUGE_SHIPPED_MODULE_DIR}/*.so)
  foreach(file ${shipped_files})
    get_filename_component(name ${file} NAME_WE)
    if(name STREQUAL own_name)
      message(FATAL_ERROR "add_gauge_module: a shipped module is already called ${own_name}; choose another name")
    endif()
    get_filename_component(file_name ${file} NAME)
    if(NOT EXISTS ${dir}/${file_name} AND NOT IS_SYMLINK ${dir}/${file_name})
      file(CREATE_LINK ${file} ${dir}/${file_name} SYMBOLIC)
    endif()
  endforeach()
endfunction()
