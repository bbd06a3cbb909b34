orv_program(datastore_bench SOURCES datastore_bench.cc LINKS odgeo)
