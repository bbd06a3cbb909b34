# Faults tried on the real od_batch: concurrent writers, kill -9 while
# writing, a full disk (as root), existing outputs, damaged stored files.
orv_test(fault_tests SOURCES faults_test.cc LINKS odgeo SQLite::SQLite3 LABELS integration)
if(TARGET fault_tests)
  add_dependencies(fault_tests od_batch)
  foreach(dep DeltaCalc Mistie uiGisOutput gpkg)
    if(TARGET ${dep})
      add_dependencies(fault_tests ${dep})
    endif()
  endforeach()
endif()
if(TARGET fault_tests)
  target_include_directories(fault_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
