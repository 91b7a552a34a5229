# Cross build for Windows with a mingw-w64 toolchain; the toolchain files name its triplet
# in ZORDLL_MINGW_TRIPLET before including this.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${ZORDLL_MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${ZORDLL_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZORDLL_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${ZORDLL_MINGW_TRIPLET}-windres)
set(ZORDLL_WINDOWS_ROOT /usr/${ZORDLL_MINGW_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/windows-find-roots.cmake)
# Hosts get self-contained DLLs: the compiler's runtime is linked in, not shipped beside them.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
