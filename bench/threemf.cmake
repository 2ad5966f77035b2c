# The 3MF reader against lib3mf (benchmark-only peer), and the whole 3MF load.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIB3MF IMPORTED_TARGET lib3MF)
if(LIB3MF_FOUND AND TARGET vf_threemf_test_support)
  vf_add_benchmark(threemf_bench
    SOURCES threemf_bench.cpp
    LIBS vf_core_threemf vf_core_threemf_package vf_threemf_test_support PkgConfig::LIB3MF)
endif()
