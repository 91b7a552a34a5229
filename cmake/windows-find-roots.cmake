# Where a cross build for Windows looks for libraries, headers and packages: the toolchain's
# own tree (ZORDLL_WINDOWS_ROOT) and every prefix the user names in CMAKE_PREFIX_PATH (set on
# the command line or in the environment), which hold Windows packages such as an installed
# ZORDll. The build machine's own libraries and packages stay out of reach.
set(CMAKE_FIND_ROOT_PATH ${ZORDLL_WINDOWS_ROOT} ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" zordll_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${zordll_env_prefixes})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
