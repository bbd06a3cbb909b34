orv_program(fft_bench SOURCES fft_bench.cc)
target_include_directories(fft_bench PRIVATE ${CMAKE_SOURCE_DIR}/plugins/shared)
target_compile_definitions(fft_bench PRIVATE
  ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_PYTHON="${ORV_PYTHON}")
