# --- time-frequency test panel: one trace of every output ---
if(TARGET LocusCalc AND TARGET CascadeCalc AND TARGET BandCalc)
  orv_program(testpanel_bench SOURCES testpanel_bench.cc
	      LINKS LocusCalc CascadeCalc BandCalc odattrib)
endif()
# --- end time-frequency test panel ---
