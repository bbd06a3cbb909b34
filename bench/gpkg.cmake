orv_program(gpkg_bench SOURCES gpkg_bench.cc LINKS featurestore benchmark::benchmark)
target_compile_definitions(gpkg_bench PRIVATE GPKG_LIB_PATH="$<TARGET_FILE:gpkg>")
add_dependencies(gpkg_bench gpkg)
