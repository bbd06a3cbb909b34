# od_main's screenshot run on a survey with 2D and 3D data: every window of
# every plug-in, each laid out without a layout problem (screenshots).
if(ORV_BUILD_GUI AND TARGET od_main)
  orv_test(odmain_screenshots_tests SOURCES odmainscreenshots_test.cc
	   ${CMAKE_SOURCE_DIR}/platform/od/ui/tests/uitestmain.cc
	   LINKS odui odgeo Qt6::Gui LABELS integration screenshots)
  if(TARGET odmain_screenshots_tests)
    target_include_directories(odmain_screenshots_tests PRIVATE
      ${CMAKE_SOURCE_DIR}/platform/od/ui/tests ${CMAKE_SOURCE_DIR}/tests/common)
    add_dependencies(odmain_screenshots_tests od_main ${orv_built_plugins})
  endif()
endif()
