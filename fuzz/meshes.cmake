# The PLY and ASC readers (untrusted files and the laser projects' embedded models).
vf_add_fuzzer(ply_fuzz SOURCES ply_fuzz.cpp LIBS vf_core_meshes_ply)
vf_add_fuzzer(asc_fuzz SOURCES asc_fuzz.cpp LIBS vf_core_meshes_ply)
