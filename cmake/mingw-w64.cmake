# Cross build for Windows with a mingw-w64 toolchain; the toolchain files name its triplet
# in ZORDLL_MINGW_TRIPLET before including this.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${ZORDLL_MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${ZORDLL_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZORDLL_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${ZORDLL_MINGW_TRIPLET}-windres)
# The search is confined to the roots: the toolchain's own tree and every prefix the user
# names in CMAKE_PREFIX_PATH (set on the command line or in the environment), which hold
# Windows packages such as an installed ZORDll. The build machine's own libraries and
# packages stay out of reach.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORDLL_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" zordll_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${zordll_env_prefixes})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Hosts get self-contained DLLs: the compiler's runtime is linked in, not shipped beside them.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
