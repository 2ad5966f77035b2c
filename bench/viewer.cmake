find_package(assimp REQUIRED)

vf_add_benchmark(viewer_bench
  SOURCES viewer_bench.cpp
  LIBS vf_core_viewer vf_platform_text assimp::assimp)
