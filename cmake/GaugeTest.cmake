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
