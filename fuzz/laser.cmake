# The laser projects' shared readers (path data of XCS and XS vector elements).
vf_add_fuzzer(svg_path_data_fuzz SOURCES svg_path_data_fuzz.cpp LIBS vf_core_laser)
