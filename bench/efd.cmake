orv_program(efd_bench SOURCES efd_bench.cc LINKS LinalgKit)
target_compile_definitions(efd_bench PRIVATE
  ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_PYTHON="${ORV_PYTHON}")
