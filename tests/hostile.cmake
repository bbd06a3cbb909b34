# Careless and hostile use of the real od_batch: bad values, paths and
# arguments refused before anything is written, naming the cause.
orv_test(hostile_tests SOURCES hostile_test.cc LINKS odgeo LABELS integration)
if(TARGET hostile_tests)
  add_dependencies(hostile_tests od_batch)
  foreach(dep DeltaCalc CalmCalc CascadeCalc TiltCalc uiGisOutput gpkg)
    if(TARGET ${dep})
      add_dependencies(hostile_tests ${dep})
    endif()
  endforeach()
endif()
