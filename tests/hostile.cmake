# Careless and hostile use of the real od_batch: bad values, paths and
# arguments refused before anything is written, naming the cause.
orv_test(hostile_tests SOURCES hostile_test.cc LINKS odgeo LABELS integration)
if(TARGET hostile_tests)
  target_include_directories(hostile_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  add_dependencies(hostile_tests od_batch)
  foreach(dep DeltaCalc CalmCalc CascadeCalc TiltCalc BandCalc uiGisOutput gpkg)
    if(TARGET ${dep})
      add_dependencies(hostile_tests ${dep})
    endif()
  endforeach()
endif()
