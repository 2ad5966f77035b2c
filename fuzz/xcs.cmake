# The XCS readers: bytes decoded as a document, and whole loads (the scene, its element nodes,
# the file information and the thumbnail's camera and level of detail). The fuzz preset
# instruments vf_core_xcs and vf_core_laser through vf_build_settings like all our code.
vf_add_fuzzer(xcs_document_fuzz SOURCES xcs_document_fuzz.cpp LIBS vf_core_xcs)
vf_add_fuzzer(xcs_load_fuzz SOURCES xcs_load_fuzz.cpp LIBS vf_core_xcs vf_platform_render)
