find_package(PkgConfig REQUIRED)
pkg_check_modules(VF_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)

vf_add_benchmark(xs_scene_bench
  SOURCES xs_scene_bench.cpp
  LIBS vf_core_xs PkgConfig::VF_BENCH_LIBZIP)
