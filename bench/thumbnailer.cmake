# The thumbnailer as a file manager runs it, a whole process per thumbnail, beside f3d making the
# same picture. Run under xvfb-run: f3d needs a display, ours is run without one.
vf_add_benchmark(thumbnailer_bench SOURCES thumbnailer_bench.cpp LIBS vf_platform_base)
target_compile_definitions(thumbnailer_bench PRIVATE
  VF_THUMBNAILER="$<TARGET_FILE:vistaform-thumbnailer>")
add_dependencies(thumbnailer_bench vistaform-thumbnailer)
