# Windows builds install a Debug configuration of the libraries beside their own, under names
# with a d (ZORDlld.dll, TalUtild.dll, ZORRecorderd.lib; with their PDBs in the MSVC ABI), and
# a CMake package that serves both: a host's Debug build links the Debug libraries, its other
# configurations the optimised ones. The Debug configuration is built from the same sources in
# a tree of its own (debug-libraries in the build folder), without tests, tools or examples,
# and `cmake --install` installs both.
if(WIN32)
  set(CMAKE_DEBUG_POSTFIX d)
endif()

if(WIN32 AND PROJECT_IS_TOP_LEVEL AND NOT CMAKE_CONFIGURATION_TYPES
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(zordll_debug_default ON)
else()
  set(zordll_debug_default OFF)
endif()
option(ZORDLL_DEBUG_LIBRARIES "Also build and install the libraries' Debug configuration"
       ${zordll_debug_default})

if(ZORDLL_DEBUG_LIBRARIES)
  include(ExternalProject)
  set(ZORDLL_DEBUG_LIBRARIES_DIR ${PROJECT_BINARY_DIR}/debug-libraries)
  ExternalProject_Add(zordll_debug_libraries
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${ZORDLL_DEBUG_LIBRARIES_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
               -DZORDLL_DEBUG_LIBRARIES=OFF -DZORDLL_BUILD_TESTS=OFF -DZORDLL_BUILD_TOOLS=OFF
               -DZORDLL_BUILD_EXAMPLES=OFF -DZORDLL_API_REFERENCE=OFF
               -DZORDLL_WERROR=${ZORDLL_WERROR} -DZORDLL_MAP_BUILD_PATHS=${ZORDLL_MAP_BUILD_PATHS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  # First, so that whatever both trees install is the optimised tree's in the end.
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --install
                \"${ZORDLL_DEBUG_LIBRARIES_DIR}\" --prefix \"\${CMAKE_INSTALL_PREFIX}\"
                COMMAND_ERROR_IS_FATAL ANY)")
endif()
