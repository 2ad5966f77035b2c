# Pictures and ZIP archives: the decoders and the archive layer every package reader sits on.
vf_add_fuzzer(image_decode_fuzz SOURCES image_decode_fuzz.cpp LIBS vf_platform_image)
vf_add_fuzzer(zip_archive_fuzz SOURCES zip_archive_fuzz.cpp LIBS vf_platform_zip)

# libFuzzer steers by coverage, so the code under test carries the instrumentation too.
if(VF_FUZZ_ENGINE STREQUAL "libfuzzer")
  target_compile_options(vf_platform_image PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(vf_platform_zip PRIVATE -fsanitize=fuzzer-no-link)
endif()
