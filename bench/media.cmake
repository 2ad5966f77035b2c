# Pictures and ZIP archives: our layers against the libraries they wrap, used directly.
find_package(PNG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
vf_add_benchmark(media_bench SOURCES media_bench.cpp
  LIBS vf_platform_image vf_platform_zip PNG::PNG PkgConfig::LIBZIP)
