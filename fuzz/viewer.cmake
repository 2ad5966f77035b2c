# The viewer core: scene building from whatever the mesh readers make of arbitrary bytes, and
# the text parsers that read file content (scene-colour hex text, Markdown).
vf_add_fuzzer(viewer_mesh_scene_fuzz SOURCES viewer_mesh_scene_fuzz.cpp LIBS vf_core_viewer vf_platform_asset)
vf_add_fuzzer(viewer_text_fuzz SOURCES viewer_text_fuzz.cpp LIBS vf_core_viewer)
