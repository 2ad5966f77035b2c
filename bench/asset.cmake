# The mesh asset readers against assimp (no post-processing) on a generated 1,000,000-triangle
# STL and OBJ; prints the time ratio and each reader's peak memory, measured in a child process.
find_package(assimp CONFIG REQUIRED)
vf_add_benchmark(asset_bench SOURCES asset_bench.cpp LIBS vf_platform_asset vf_platform_io assimp::assimp)
