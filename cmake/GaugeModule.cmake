# add_gauge_module(NAME <deliverable> SOURCES <files...> ART <files...> [LIBRARY_ONLY])
#
# Builds one gauge module: a shared library named after the deliverable in
# PANEL_MODULE_DIR, exporting only Linkage and ImportTable, with its bitmaps
# painted at build time by the ART sources and carried inside the file.
function(add_gauge_module)
  cmake_parse_arguments(GM "" "NAME;OUTPUT_DIR" "SOURCES;ART" ${ARGN})
  if(NOT GM_OUTPUT_DIR)
    set(GM_OUTPUT_DIR ${PANEL_MODULE_DIR})
  endif()
  set(pack ${CMAKE_CURRENT_BINARY_DIR}/${GM_NAME}.bitmaps)

  add_executable(${GM_NAME}_art ${GM_ART})
  target_link_libraries(${GM_NAME}_art PRIVATE art frame_headers)
  target_include_directories(${GM_NAME}_art PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${pack}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${GM_NAME}_art> ${pack}
    DEPENDS ${GM_NAME}_art
    COMMENT "Painting the bitmaps of ${GM_NAME}"
    VERBATIM)

  set(PACK ${pack})
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${GM_NAME}_bitmaps.S)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/resources.S.in ${asm} @ONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${pack})

  add_library(${GM_NAME} MODULE ${GM_SOURCES} ${asm} $<TARGET_OBJECTS:frame_objects>)
  target_link_libraries(${GM_NAME} PRIVATE frame_headers)
  target_include_directories(${GM_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${GM_NAME} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  if(PANEL_FUZZ)
    # The host is what is fuzzed. A module's own data carries no redzones, as
    # a module built by anyone else would not, so that the host may read any
    # byte of it that the image holds.
    target_compile_options(${GM_NAME} PRIVATE -fno-sanitize=address)
  endif()
  target_link_options(${GM_NAME} PRIVATE -Wl,--version-script=${FRAME_EXPORTS_MAP} -Wl,-z,noexecstack)
  set_target_properties(${GM_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${GM_OUTPUT_DIR}
    LINK_DEPENDS ${FRAME_EXPORTS_MAP})
  set_property(GLOBAL APPEND PROPERTY PANEL_MODULES ${GM_NAME})
endfunction()

# add_gauge_test(NAME <test> SOURCES <files...>)
#
# A GoogleTest executable that drives built module files through the host
# (link panel_host; modules are found through PANEL_MODULE_DIR).
function(add_gauge_test)
  cmake_parse_arguments(GT "" "NAME" "SOURCES" ${ARGN})
  if(NOT PANEL_BUILD_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${GT_NAME} ${GT_SOURCES})
  target_link_libraries(${GT_NAME} PRIVATE panel_host panel_test_main GTest::gtest GTest::gmock)
  target_include_directories(${GT_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY PANEL_TESTS ${GT_NAME})
  include(GoogleTest)
  gtest_discover_tests(${GT_NAME} DISCOVERY_MODE PRE_TEST)
endfunction()
