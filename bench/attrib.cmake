if(TARGET OffsetCalc)
  orv_program(attrib_bench SOURCES attrib_bench.cc LINKS odattrib OffsetCalc)
endif()
