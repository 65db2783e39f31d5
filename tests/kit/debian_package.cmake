# The Debian packages as cpack -G DEB makes them from BUILD, into OUT (made
# afresh), and what dpkg-deb -c lists in each: the panel's program folder,
# the shipped modules and panels in one, the kit's headers, libraries and
# CMake package in the other.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CPACK} -G DEB -B ${OUT} WORKING_DIRECTORY ${BUILD}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed: ${output}")
endif()
foreach(pair
    "jet-panel;./usr/bin/panel -> ../lib/jet-panel/panel;./usr/lib/jet-panel/panel-gauge-worker;./usr/lib/jet-panel/modules/airspeed_mach.so;./usr/lib/jet-panel/modules/radio_panel.so;./usr/lib/jet-panel/panels -> ../../share/jet-panel/panels;./usr/share/jet-panel/panels/default_layout.toml;./usr/share/jet-panel/panels/demo_flight.toml"
    "jet-panel-kit;./usr/lib/cmake/PanelGauge/PanelGaugeConfig.cmake;./usr/lib/cmake/PanelGauge/GaugeModule.cmake;./usr/include/jet-panel/frame/module.h;./usr/include/jet-panel/art/paint.h;./usr/include/jet-panel/kit/dial_scale.h;./usr/lib/jet-panel/kit/libart.a;./usr/share/doc/jet-panel/making-a-gauge.md")
  list(GET pair 0 package)
  list(REMOVE_AT pair 0)
  file(GLOB deb ${OUT}/${package}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "cpack made no ${package} package: ${output}")
  endif()
  execute_process(COMMAND dpkg-deb -c ${deb} RESULT_VARIABLE status OUTPUT_VARIABLE listing)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c ${deb} failed")
  endif()
  foreach(expected ${pair})
    string(FIND "${listing}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${package} lacks ${expected}:\n${listing}")
    endif()
  endforeach()
endforeach()
file(GLOB modules_in_tree ${BUILD}/modules/*.so)
file(GLOB panel_deb ${OUT}/jet-panel_${VERSION}_*.deb)
execute_process(COMMAND dpkg-deb -c ${panel_deb} OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "/modules/[a-z0-9_]+\\.so" packaged "${listing}")
list(LENGTH packaged packaged_count)
list(LENGTH modules_in_tree built_count)
if(NOT packaged_count EQUAL built_count)
  message(FATAL_ERROR "jet-panel holds ${packaged_count} modules; the build has ${built_count}")
endif()
# The packages stay for a look; cpack's staging folder goes.
file(REMOVE_RECURSE ${OUT}/_CPack_Packages)
