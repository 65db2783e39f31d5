# The kit tests' fixture: the build installed afresh into PREFIX, as a user
# would (cmake --install BUILD --prefix PREFIX), and their work folder emptied.
file(REMOVE_RECURSE ${PREFIX} ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} failed: ${errors}")
endif()
foreach(file bin/panel lib/jet-panel/panel-gauge-worker lib/jet-panel/modules/clock.so share/jet-panel/panels/default_layout.toml
             lib/cmake/PanelGauge/PanelGaugeConfig.cmake include/jet-panel/frame/module.h include/jet-panel/kit/dial_scale.h)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the installed kit lacks ${file}")
  endif()
endforeach()
