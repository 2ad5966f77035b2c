find_package(simdjson REQUIRED)

vf_add_benchmark(xcs_bench
  SOURCES xcs_bench.cpp
  LIBS vf_core_xcs vf_platform_io simdjson::simdjson)
