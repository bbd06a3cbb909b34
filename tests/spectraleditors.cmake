# The spectral editors of uiCascadeCalc, uiLocusCalc and uiBandCalc: the
# output frequency they share and the time-frequency test panel with the
# PNGs of its viewer (unit, screenshots); the panel's header code hidden in
# the three plug-ins, so that they load together and unload in any order
# (integration).
if(ORV_BUILD_GUI AND TARGET oduiattrib)
  foreach(t spectraleditor:spectraleditors:unit+screenshots
	    testpanel_plugin:testpanel_plugins:integration)
    string(REPLACE ":" ";" t ${t})
    list(GET t 0 name)
    list(GET t 1 src)
    list(GET t 2 label)
    string(REPLACE "+" ";" label "${label}")
    orv_test(${name}_tests SOURCES ${src}_test.cc
	     ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	     LINKS oduiattrib LABELS ${label})
    if(TARGET ${name}_tests)
      target_include_directories(${name}_tests PRIVATE
	${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/plugins/shared/tests)
      foreach(p uiCascadeCalc CascadeCalc uiLocusCalc LocusCalc uiBandCalc
		BandCalc LinalgKit)
	if(TARGET ${p})
	  add_dependencies(${name}_tests ${p})
	endif()
      endforeach()
    endif()
  endforeach()
endif()
