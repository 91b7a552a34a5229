# The same sources build to the same bytes, so that two builds of a commit give the same
# archives: the Windows images and objects carry no time of their build. GNU ld stamps a PE
# image with the time it links it, and lld-link too unless /Brepro (a hash of the image
# instead); clang stamps the COFF objects of the static libraries unless they are made for
# linkers that do not link incrementally.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(LINKER:--no-insert-timestamp)
elseif(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ZORDLL_MSVC_ABI)
  add_compile_options(-mno-incremental-linker-compatible)
  add_link_options(LINKER:/Brepro)
endif()
