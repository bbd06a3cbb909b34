# Script attribute: per-trace cost of a script process against a raw pipe.
if(TARGET ScriptCalc)
  orv_program(script_bench SOURCES script_bench.cc
    LINKS ScriptCalc odprocess odbase benchmark::benchmark)
  target_compile_definitions(script_bench PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORV_PYTHON="${ORV_PYTHON}")
endif()
