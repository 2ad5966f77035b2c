find_package(PkgConfig REQUIRED)
pkg_check_modules(VF_DXFLIB REQUIRED IMPORTED_TARGET dxflib)

vf_add_benchmark(dxf_bench
  SOURCES dxf_bench.cpp
  LIBS vf_core_meshes_dxf vf_platform_io PkgConfig::VF_DXFLIB)
