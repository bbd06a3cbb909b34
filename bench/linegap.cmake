if(TARGET uiLineGap)
  orv_program(linegap_bench SOURCES linegap_bench.cc
	      LINKS uiLineGap MistieDashboard odui benchmark::benchmark)
endif()
