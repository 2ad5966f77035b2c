vf_add_fuzzer(platform_text_fuzz
  SOURCES platform_text_fuzz.cpp
  LIBS vf_platform_text vf_platform_url)
