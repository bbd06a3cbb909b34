if(TARGET SurfaceMeshCore)
  orv_program(grid_bench SOURCES grid_bench.cc LINKS SurfaceMeshCore)
  target_compile_definitions(grid_bench PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_PYTHON="${ORV_PYTHON}")
endif()
