# PLY loading from file to scene, beside assimp reading the same files.
find_package(assimp REQUIRED)
vf_add_benchmark(ply_bench SOURCES ply_bench.cpp
  LIBS vf_core_meshes_ply vf_platform_io assimp::assimp)
