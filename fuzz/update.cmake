# The software-update layer: the appcast parser and what reads its fields.
vf_add_fuzzer(appcast_fuzz SOURCES appcast_fuzz.cpp LIBS vf_platform_update)
