vf_add_benchmark(xcs_scene_bench
  SOURCES xcs_scene_bench.cpp
  LIBS vf_core_xcs vf_platform_io)
