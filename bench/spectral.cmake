# --- spectral decomposition: LTFAttrib and CascadeCalc on 1 and 8 threads ---
if(TARGET LocusCalc AND TARGET CascadeCalc)
  orv_program(spectral_bench SOURCES spectral_bench.cc
	      LINKS LocusCalc CascadeCalc odattrib)
endif()
# --- end spectral decomposition ---
