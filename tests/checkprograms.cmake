# The two check programs: their checks on altered data, and the real
# programs run as installed.
if(TARGET padcheck AND TARGET efdcheck)
  orv_test(checkprogram_tests SOURCES checkprograms_test.cc
    LINKS odbase LinalgKit LABELS integration)
  target_include_directories(checkprogram_tests PRIVATE
    ${CMAKE_SOURCE_DIR}/programs/padcheck
    ${CMAKE_SOURCE_DIR}/programs/efdcheck
    ${CMAKE_SOURCE_DIR}/plugins/LinalgKit
    ${CMAKE_SOURCE_DIR}/plugins/LinalgKit/tests
    ${CMAKE_SOURCE_DIR}/tests/common)
  add_dependencies(checkprogram_tests padcheck efdcheck)
endif()
