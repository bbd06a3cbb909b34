# The attribute editors: what they do alike (unit), and each one used in
# od_main's attribute set editor, stored, and computed by od_batch
# (integration, with screenshots).
if(ORV_BUILD_GUI AND TARGET oduiattrib)
  set(orv_editor_plugins "")
  foreach(p uiOffsetCalc OffsetCalc uiCalmCalc CalmCalc uiTiltCalc TiltCalc
	    uiDeltaCalc DeltaCalc uiScriptCalc ScriptCalc uiDaxHelp
	    uiCascadeCalc CascadeCalc uiLocusCalc LocusCalc uiBandCalc BandCalc
	    uiLineGap Mistie)
    if(TARGET ${p})
      list(APPEND orv_editor_plugins ${p})
    endif()
  endforeach()

  orv_test(attribeditor_tests SOURCES attribeditors_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS oduiattrib LABELS unit)
  target_include_directories(attribeditor_tests PRIVATE
    ${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/plugins/shared/tests)
  if(TARGET attribeditor_tests AND orv_editor_plugins)
    add_dependencies(attribeditor_tests ${orv_editor_plugins})
  endif()

  orv_test(attribeditor_odmain_tests SOURCES attribeditors_odmain_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS oduiattrib odgeo LABELS integration screenshots)
  if(TARGET attribeditor_odmain_tests)
    target_include_directories(attribeditor_odmain_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/plugins/shared/tests
      ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(attribeditor_odmain_tests PRIVATE
      ORV_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    add_dependencies(attribeditor_odmain_tests od_batch ${orv_built_plugins})
  endif()
endif()
