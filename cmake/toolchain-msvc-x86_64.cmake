# Cross build for 64-bit Windows in the MSVC ABI: clang and lld-link on mingw-w64's x86_64 files.
set(ZORDLL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake)
