vf_add_fuzzer(glyphs_fuzz SOURCES glyphs_fuzz.cpp LIBS vf_platform_glyphs)
