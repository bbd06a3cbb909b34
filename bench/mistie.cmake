if(TARGET Mistie)
  orv_program(mistie_bench SOURCES mistie_bench.cc LINKS Mistie benchmark::benchmark Eigen3::Eigen)
endif()
