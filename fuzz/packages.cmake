# Packages written from archive descriptions, so that member contents are mutated while the
# archive stays sound: the 3MF and XS package readers and the member readers behind them.
find_package(ZLIB REQUIRED)
vf_add_fuzzer(package_members_fuzz
  SOURCES package_members_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/platform/zip/raw_zip.cpp
  LIBS vf_core_threemf_package vf_core_threemf_metadata vf_core_threemf vf_core_xs
    vf_platform_zip vf_platform_image ZLIB::ZLIB)
