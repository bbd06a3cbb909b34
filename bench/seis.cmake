orv_program(seis_bench SOURCES seis_bench.cc LINKS odgeo)
