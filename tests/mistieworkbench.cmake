# The mistie workbench's whole workflow in od_main's main window, menus
# only, on the demo survey, against od_batch mistie and od_batch attrib
# (integration, with screenshots).
if(TARGET uiLineGap AND TARGET oduiattrib)
  orv_test(mistieworkbench_tests SOURCES mistieworkbench_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS uiLineGap Mistie uiDaxHelp oduiattrib odui odgeo
	   LABELS integration screenshots)
  if(TARGET mistieworkbench_tests)
    target_include_directories(mistieworkbench_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/platform/od/ui/tests
      ${CMAKE_SOURCE_DIR}/plugins/uiLineGap/tests
      ${CMAKE_SOURCE_DIR}/plugins/shared ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(mistieworkbench_tests PRIVATE
      ORV_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    add_dependencies(mistieworkbench_tests od_batch ${orv_built_plugins})
  endif()
endif()
