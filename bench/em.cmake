orv_program(em_bench SOURCES em_bench.cc LINKS odgeo)
