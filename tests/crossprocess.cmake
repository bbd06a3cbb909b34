# Another process (od_batch) reads what a test program wrote.
orv_test(crossprocess_tests SOURCES crossprocess_test.cc LINKS odgeo LABELS integration)
if(TARGET crossprocess_tests)
  add_dependencies(crossprocess_tests od_batch)
  target_include_directories(crossprocess_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
