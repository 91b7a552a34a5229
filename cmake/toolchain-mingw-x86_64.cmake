# Cross build for 64-bit Windows with the mingw-w64 x86_64 toolchain.
set(ZORDLL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
