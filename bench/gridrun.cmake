# Whole gridding runs on a stored, rotated survey with inline step 2.
if(TARGET SurfaceMeshCore)
  orv_program(gridrun_bench SOURCES gridrun_bench.cc LINKS SurfaceMeshCore)
endif()
