# --- multi-trace attributes: traces/s on 1 and 8 threads, DeltaCalc against scipy.ndimage ---
if(TARGET CalmCalc AND TARGET TiltCalc AND TARGET DeltaCalc)
  orv_program(multitrace_bench SOURCES multitrace_bench.cc LINKS CalmCalc TiltCalc DeltaCalc)
  target_compile_definitions(multitrace_bench PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORV_PYTHON="${ORV_PYTHON}")
endif()
