# 3MF slicer metadata: one target per member reader, and one over whole packages.
vf_add_fuzzer(threemf_slice_info_fuzz
  SOURCES threemf_slice_info_fuzz.cpp LIBS vf_core_threemf_metadata)
vf_add_fuzzer(threemf_project_settings_fuzz
  SOURCES threemf_project_settings_fuzz.cpp LIBS vf_core_threemf_metadata)
vf_add_fuzzer(threemf_prusa_config_fuzz
  SOURCES threemf_prusa_config_fuzz.cpp LIBS vf_core_threemf_metadata)
vf_add_fuzzer(threemf_prusa_model_config_fuzz
  SOURCES threemf_prusa_model_config_fuzz.cpp LIBS vf_core_threemf_metadata)
vf_add_fuzzer(threemf_model_settings_fuzz
  SOURCES threemf_model_settings_fuzz.cpp LIBS vf_core_threemf_metadata)
vf_add_fuzzer(threemf_metadata_package_fuzz
  SOURCES threemf_metadata_package_fuzz.cpp LIBS vf_core_threemf_metadata)

if(VF_FUZZ_ENGINE STREQUAL "libfuzzer")
  target_compile_options(vf_core_threemf_metadata PRIVATE -fsanitize=fuzzer-no-link)
endif()
