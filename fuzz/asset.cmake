# The mesh asset readers: STL (binary and ASCII) and OBJ, each followed by normal generation.
vf_add_fuzzer(stl_reader_fuzz SOURCES stl_reader_fuzz.cpp LIBS vf_platform_asset)
vf_add_fuzzer(obj_reader_fuzz SOURCES obj_reader_fuzz.cpp LIBS vf_platform_asset)
