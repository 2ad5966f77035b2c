# The 3MF model reader: packages, and model part text on its own.
vf_add_fuzzer(threemf_model_fuzz SOURCES threemf_model_fuzz.cpp LIBS vf_core_threemf_package)

if(VF_FUZZ_ENGINE STREQUAL "libfuzzer")
  target_compile_options(vf_core_threemf_package PRIVATE -fsanitize=fuzzer-no-link)
endif()
