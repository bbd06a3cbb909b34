# Bounded requests through the real od_batch attrib: parameter values
# outside their meaning, repeated parameters, subselections beyond the data,
# missing names in stored sets and memory that cannot be had.
orv_test(attribbatch_tests SOURCES attribbatch_test.cc LINKS odgeo LABELS integration)
if(TARGET attribbatch_tests)
  add_dependencies(attribbatch_tests od_batch)
  target_include_directories(attribbatch_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  foreach(dep CascadeCalc LocusCalc BandCalc CalmCalc TiltCalc DeltaCalc
	      OffsetCalc ScriptCalc)
    if(TARGET ${dep})
      add_dependencies(attribbatch_tests ${dep})
    endif()
  endforeach()
endif()
