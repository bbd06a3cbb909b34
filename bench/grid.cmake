if(TARGET SurfaceMeshCore)
  orv_program(grid_bench SOURCES grid_bench.cc LINKS SurfaceMeshCore)
endif()
