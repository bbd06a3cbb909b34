# Stored pick sets read back at 10^3 to 10^5 locations, and od_batch info.
orv_program(pickset_bench SOURCES pickset_bench.cc LINKS odgeo)
target_compile_definitions(pickset_bench PRIVATE ORV_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(pickset_bench od_batch)
