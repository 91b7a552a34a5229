# The same sources build to the same bytes, so that two builds of a commit give the same
# archives, wherever the source and build trees lie: the Windows images and objects carry no
# time of their build. GNU ld stamps a PE image with the time it links it, and lld-link too
# unless /Brepro (a hash of the image instead); clang stamps the COFF objects of the static
# libraries unless they are made for linkers that do not link incrementally.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(LINKER:--no-insert-timestamp)
elseif(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ZORDLL_MSVC_ABI)
  add_compile_options(-mno-incremental-linker-compatible)
  add_link_options(LINKER:/Brepro)
endif()

# ELF files keep room for the run path they were built with, which install replaces: the build
# tree's is relative to each file ($ORIGIN/...), so that its length does not depend on the
# folder the tree lies in.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# With ZORDLL_MAP_BUILD_PATHS (scripts/package turns it on) they carry no folder the trees lie
# in either. The debug information and __FILE__ then name the sources below
# /ZORDll-VERSION-src, as the source archive unpacks, and what the build makes below
# /ZORDll-VERSION-build: the compilers replace the trees' own paths (the build tree's last, so
# that it wins where it lies inside the source tree). Off, a debugger finds the sources of a
# build of one's own where they are.
option(ZORDLL_MAP_BUILD_PATHS
       "Name the sources in the debug information as the source archive unpacks them" OFF)
if(NOT ZORDLL_MAP_BUILD_PATHS)
  return()
endif()
set(ZORDLL_SOURCE_PATH /ZORDll-${PROJECT_VERSION}-src)
set(ZORDLL_BUILD_PATH /ZORDll-${PROJECT_VERSION}-build)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${ZORDLL_SOURCE_PATH}
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=${ZORDLL_BUILD_PATH})
endif()
# In the MSVC ABI, clang also names anonymous namespaces after the source file's path and
# writes its whole command line into each object's CodeView, and lld-link its own into the
# PDB, with the libraries and the PDB by the paths it is given: msvc-launcher.py gives clang
# the source file by a path from the build folder and maps the objects' paths as the
# compilers map the rest, and gives lld-link the build tree's paths relative to where it
# runs, which /pdbsourcepath roots in the build tree's name, as it does the objects' paths.
if(ZORDLL_MSVC_ABI AND NOT MSVC)
  find_package(Python3 3.8 REQUIRED COMPONENTS Interpreter)
  set(zordll_launcher ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/msvc-launcher.py)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zordll_launcher} compile
      --source ${PROJECT_SOURCE_DIR}=${ZORDLL_SOURCE_PATH}
      --build ${PROJECT_BINARY_DIR}=${ZORDLL_BUILD_PATH} --)
  set(CMAKE_CXX_LINKER_LAUNCHER ${zordll_launcher} link --tree ${PROJECT_BINARY_DIR} --)
  add_link_options(LINKER:/pdbsourcepath:${ZORDLL_BUILD_PATH})
endif()
