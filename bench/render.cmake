# The renderer: offscreen frames of big meshes, point clouds and many-node drawings, each beside
# a bare GL draw of the same data (the lower bound the scene traversal is measured against).
find_package(PkgConfig REQUIRED)
pkg_check_modules(epoxy REQUIRED IMPORTED_TARGET epoxy)
vf_add_benchmark(render_bench SOURCES render_bench.cpp
  LIBS vf_platform_render vf_platform_scene PkgConfig::epoxy)
