# 3MF thumbnails: the embedded-picture paths over a large model part, and the render fallback.
if(TARGET vf_threemf_thumbnail_fixtures)
  vf_add_benchmark(threemf_thumbnails_bench
    SOURCES threemf_thumbnails_bench.cpp
    LIBS vf_core_threemf vf_threemf_thumbnail_fixtures vf_platform_zip vf_platform_image)
endif()
