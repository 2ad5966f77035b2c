# The XS package readers: whole packages, and bytes decoded as each JSON member.
vf_add_fuzzer(xs_package_fuzz SOURCES xs_package_fuzz.cpp LIBS vf_core_xs)
# Whole loads: the scene, its element nodes and the file information.
vf_add_fuzzer(xs_load_fuzz SOURCES xs_load_fuzz.cpp LIBS vf_core_xs)

if(VF_FUZZ_ENGINE STREQUAL "libfuzzer")
  target_compile_options(vf_core_xs PRIVATE -fsanitize=fuzzer-no-link)
endif()
