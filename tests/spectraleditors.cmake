# The spectral editors of uiCascadeCalc, uiLocusCalc and uiBandCalc: the
# output frequency they share and the time-frequency test panel.
if(ORV_BUILD_GUI AND TARGET oduiattrib)
  orv_test(spectraleditor_tests SOURCES spectraleditors_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS oduiattrib LABELS unit)
  if(TARGET spectraleditor_tests)
    target_include_directories(spectraleditor_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/plugins/shared/tests)
    foreach(p uiCascadeCalc CascadeCalc uiLocusCalc LocusCalc uiBandCalc BandCalc)
      if(TARGET ${p})
	add_dependencies(spectraleditor_tests ${p})
      endif()
    endforeach()
  endif()
endif()

# The test panel's header code in the three plug-ins: hidden in each, so
# that they load together and unload in any order.
if(ORV_BUILD_GUI AND TARGET oduiattrib)
  orv_test(testpanel_plugin_tests SOURCES testpanel_plugins_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS oduiattrib LABELS integration)
  if(TARGET testpanel_plugin_tests)
    target_include_directories(testpanel_plugin_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/plugins/shared/tests)
    foreach(p uiCascadeCalc CascadeCalc uiLocusCalc LocusCalc uiBandCalc BandCalc)
      if(TARGET ${p})
	add_dependencies(testpanel_plugin_tests ${p})
      endif()
    endforeach()
  endif()
endif()
