# od_batch grid as a user runs it: a grid beyond the memory it may use, and
# its error printed once.
orv_test(gridbatch_tests SOURCES gridbatch_test.cc LINKS odgeo LABELS integration)
if(TARGET gridbatch_tests)
  add_dependencies(gridbatch_tests od_batch)
  target_include_directories(gridbatch_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
endif()
