# Pictures and ZIP archives: the decoders and the archive layer every package reader sits on.
vf_add_fuzzer(image_decode_fuzz SOURCES image_decode_fuzz.cpp LIBS vf_platform_image)
vf_add_fuzzer(zip_archive_fuzz SOURCES zip_archive_fuzz.cpp LIBS vf_platform_zip)

