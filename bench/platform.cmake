vf_add_benchmark(platform_bench
  SOURCES platform_bench.cpp
  LIBS vf_platform_text vf_platform_io vf_platform_concurrency)
