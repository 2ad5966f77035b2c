# 3MF package thumbnails: the picture search over whole packages, and its text readers.
vf_add_fuzzer(threemf_thumbnail_search_fuzz
  SOURCES threemf_thumbnail_search_fuzz.cpp LIBS vf_core_threemf vf_platform_zip vf_platform_image)
