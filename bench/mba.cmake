orv_program(mba_bench SOURCES mba_bench.cc LINKS mba benchmark::benchmark)
