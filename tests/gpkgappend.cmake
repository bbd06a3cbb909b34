# Appending to GeoPackages through the real od_batch: a damaged file and a
# file another process holds locked are refused and left as they are.
orv_test(gpkgappend_tests SOURCES gpkgappend_test.cc LINKS odgeo SQLite::SQLite3 LABELS integration)
if(TARGET gpkgappend_tests)
  add_dependencies(gpkgappend_tests od_batch)
  foreach(dep uiGisOutput gpkg)
    if(TARGET ${dep})
      add_dependencies(gpkgappend_tests ${dep})
    endif()
  endforeach()
  target_include_directories(gpkgappend_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
