# Cross build for 32-bit Windows with the mingw-w64 i686 toolchain.
set(ZORDLL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
