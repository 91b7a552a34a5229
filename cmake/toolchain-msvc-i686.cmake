# Cross build for 32-bit Windows in the MSVC ABI: clang and lld-link on mingw-w64's i686 files.
set(ZORDLL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake)
