# Checks a package as a host gets it: installed from BUILD_DIR into WORK_DIR, or, with
# ARCHIVE, a release archive unpacked into an empty WORK_DIR. Its files are there (headers,
# libraries, CMake package, pkg-config files, tools, licence, changelog, documents, examples
# and reference) and name no path of the machine that built it; every local link of its
# documents leads to a file of the package (check_links.py), and every path of the source tree
# they cite is in it or said to be in the source archive (check_cited_paths.py); a consumer
# project built with find_package through CMAKE_PREFIX_PATH, and hosts built with pkg-config
# alone, run; so do its tools; a host asking for another major version, compiled for the
# other C++ ABI or built for the other platform, is refused. The mingw-w64 DLLs and programs
# are stripped, each with its debug file beside it (check_debug_links.py), which names the
# module's source lines of a backtrace under Wine (crash_backtrace.py). Nothing but the
# package is on the search paths.
#
# For Windows builds TOOLCHAIN_FILE is the toolchain file the module was built with, and
# programs run under Wine through RUN_WINE (python, script, arguments, separated by "|").
# Optional: CONSUMER_DIR, another consumer project, built with CMake only; OTHER_ABI_TOOLCHAIN,
# a toolchain file of the other C++ ABI; OTHER_PLATFORM_TOOLCHAIN, for the Linux package, a
# toolchain file for Windows (a Windows package is tried by a Linux host). With ARCHIVE also:
# its SHA-256 list is right, every DLL has its import library, its top holds the licence and a
# README for it, every command its documents give runs as written (run_documented.py), and
# BUILD_DIR, when given, is the tree the archive was made from: every PDB it made for a
# shipped program or DLL is in the archive; and its example C host builds and runs, on Windows
# built by mingw-w64 gcc and by clang-cl whichever C++ ABI the archive serves, on Linux also
# replaying the tour, with no C++ symbol in it, and the Python binding's tests pass against the
# Linux archive (CHost.cmake).
# The Windows packages also hold the Debug libraries, which the consumer's Debug build links,
# without a warning, and runs with, their PDBs beside it where the package has them; SYMBOLIZE
# (a command, separated by "|"), when given, checks the installed DLLs' debug information.
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CHost.cmake)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
  message(STATUS "${out}")
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(run_program program)
  if(RUN_WINE)
    string(REPLACE "|" ";" runner "${RUN_WINE}")
    run(${runner} ${program} ${ARGN})
  else()
    run(${program} ${ARGN})
  endif()
  set(run_output "${run_output}" PARENT_SCOPE)
endfunction()

# Only the package on the search paths: no prefixes, package registries or library paths
# from the environment.
foreach(variable CMAKE_PREFIX_PATH PKG_CONFIG_PATH LD_LIBRARY_PATH WINEPATH)
  unset(ENV{${variable}})
endforeach()
set(source_dir ${CMAKE_CURRENT_LIST_DIR}/../..)
set(consumer_source ${CMAKE_CURRENT_LIST_DIR})
if(CONSUMER_DIR)
  set(consumer_source ${CONSUMER_DIR})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(ARCHIVE)
  check_archive(${ARCHIVE} ${WORK_DIR}/unpacked prefix)
else()
  set(prefix ${WORK_DIR}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
# An archive always holds the reference; an installed build holds it when it builds it.
set(with_reference ${ARCHIVE})
if(NOT ARCHIVE)
  file(STRINGS ${BUILD_DIR}/CMakeCache.txt with_reference REGEX "^ZORDLL_API_REFERENCE:BOOL=ON$")
endif()
check_package_files(${prefix} "${with_reference}")
check_no_build_paths(${prefix} ${source_dir} ${BUILD_DIR})
if(ARCHIVE AND BUILD_DIR)
  check_debug_symbols(${prefix} ${BUILD_DIR})
endif()
if(ARCHIVE)
  check_archive_top(${prefix})
endif()
find_program(python NAMES python3 REQUIRED)
run(${python} ${CMAKE_CURRENT_LIST_DIR}/check_links.py ${prefix})
# Each path of the source tree its documents cite is in the package, or said to be in the
# source archive.
run(${python} ${CMAKE_CURRENT_LIST_DIR}/check_cited_paths.py ${prefix} ${source_dir})
# The mingw-w64 DLLs and programs stripped, each linking to its debug file beside it.
package_kind(${prefix} kind)
if(kind STREQUAL mingw)
  run(${python} ${CMAKE_CURRENT_LIST_DIR}/check_debug_links.py ${prefix}/bin)
endif()

set(configure_args -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
if(TOOLCHAIN_FILE)
  list(APPEND configure_args --toolchain ${TOOLCHAIN_FILE})
else()
  list(APPEND configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
       -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
endif()
run(${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build ${configure_args})
file(STRINGS ${WORK_DIR}/build/CMakeCache.txt found REGEX "^ZORDll_DIR:")
if(NOT found STREQUAL "ZORDll_DIR:PATH=${prefix}/lib/cmake/ZORDll")
  message(FATAL_ERROR "the consumer found another package: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
if(TOOLCHAIN_FILE)
  check_debug_beside(${prefix} ${WORK_DIR}/build "")
  run_program(${WORK_DIR}/build/consumer.exe)
else()
  run_program(${WORK_DIR}/build/consumer)
  run(${WORK_DIR}/build/recording_consumer ${WORK_DIR}/recorded.session)
endif()

# The Windows package's Debug configuration: a host's Debug build links the Debug DLLs, with
# no warning from the compiler or the linker, and runs; the DLLs' debug information names
# the source of their code.
if(TOOLCHAIN_FILE)
  foreach(installed bin/ZORDlld.dll bin/TalUtild.dll)
    if(NOT EXISTS ${prefix}/${installed})
      message(FATAL_ERROR "not installed: ${installed}")
    endif()
  endforeach()
  set(debug_args ${configure_args} -DCMAKE_BUILD_TYPE=Debug)
  run(${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build-debug ${debug_args})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build-debug
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR out MATCHES "[Ww]arning")
    message(FATAL_ERROR "the Debug consumer's build (${result}) failed or warned:\n${out}")
  endif()
  check_debug_beside(${prefix} ${WORK_DIR}/build-debug d)
  run_program(${WORK_DIR}/build-debug/consumer.exe)
  if(SYMBOLIZE)
    string(REPLACE "|" ";" symbolize "${SYMBOLIZE}")
    file(GLOB installed_dlls ${prefix}/bin/ZORDll*.dll)
    run(${symbolize} --work ${WORK_DIR}/symbolize ${installed_dlls})
  endif()
endif()

# pkg-config alone, as a build without CMake uses it: only the package's own files.
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
check_pkg_config_libraries(${prefix})
if(NOT CONSUMER_DIR)
  file(READ ${prefix}/include/ZORDll/ZORVersion.h version_header)
  string(REGEX MATCH "ZORDLL_VERSION_STRING \"([0-9.]+)\"" _ "${version_header}")
  set(header_version "${CMAKE_MATCH_1}")
  set(pc_dir ${WORK_DIR}/pkgconfig)
  file(MAKE_DIRECTORY ${pc_dir})
  set(compile ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wnon-virtual-dtor -Werror
              -DZORDLL_PACKAGE_VERSION="${header_version}")
  if(TOOLCHAIN_FILE)
    file(COPY ${prefix}/bin/ DESTINATION ${pc_dir} FILES_MATCHING PATTERN "*.dll"
         PATTERN "*.dll.debug")
    set(static_runtime -static-libgcc -static-libstdc++)
    run(${compile} ${consumer_source}/WinConsumer.cpp ${pc_zordll} ${static_runtime}
        -o ${pc_dir}/consumer.exe)
    run_program(${pc_dir}/consumer.exe)
    # A backtrace through the module under Wine, its frames in the DLL named by GDB from the
    # debug file.
    find_program(gdb NAMES gdb REQUIRED)
    run(${compile} ${consumer_source}/CrashingHost.cpp ${pc_zordll} ${static_runtime}
        -o ${pc_dir}/crashing-host.exe)
    run(${python} ${consumer_source}/crash_backtrace.py --gdb ${gdb} --runner ${RUN_WINE}
        --dll ${pc_dir}/ZORDll.dll --function DealMouse --source DealMouse.cpp
        ${pc_dir}/crashing-host.exe)
    # The recorder's library first, the module's after it, as pkg-config orders them.
    run(${compile} ${consumer_source}/WinRecording.cpp ${pc_zordll_recorder} ${static_runtime}
        -o ${pc_dir}/recording.exe)
    run_program(${pc_dir}/recording.exe Z:${pc_dir}/recorded.session)
  else()
    set(rpath -Wl,-rpath,${prefix}/lib)
    run(${compile} ${consumer_source}/SimConsumer.cpp ${pc_zordll} ${rpath} -o ${pc_dir}/consumer)
    run_program(${pc_dir}/consumer)
    run(${compile} ${consumer_source}/recording.cpp ${pc_zordll_recorder_replay} ${rpath}
        -o ${pc_dir}/recording_consumer)
    run_program(${pc_dir}/recording_consumer ${pc_dir}/recorded.session)
  endif()
endif()

check_tools(${prefix} ${source_dir} ${WORK_DIR})

# A release archive's example C host, built against it by the C compilers its hosts may use
# (CHost.cmake).
if(ARCHIVE)
  check_c_host(${prefix} ${WORK_DIR})
  if(NOT TOOLCHAIN_FILE)
    check_python_binding(${prefix} ${WORK_DIR})
  endif()
endif()

# A host asking for another major version must not get this one.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build2
                ${configure_args} -DZORDLL_WANTED_VERSION=2.0
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "ZORDll")
  message(FATAL_ERROR "find_package(ZORDll 2.0) accepted version 1:\n${errors}")
endif()

# A host compiled for the other C++ ABI must not get this package, and is told in one
# sentence which build to use instead.
if(OTHER_ABI_TOOLCHAIN)
  check_other_abi_refused(${prefix} ${consumer_source} ${OTHER_ABI_TOOLCHAIN} ${WORK_DIR}/build3)
endif()

# Nor must a host built for the other platform, which is told in one sentence which archive
# is for its own: the Linux one for a Linux host of a Windows package, the mingw-w64 one for a
# mingw-w64 host of the Linux package.
if(TOOLCHAIN_FILE)
  execute_process(COMMAND uname -m OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)
  check_other_platform_refused(${prefix} ${consumer_source} ${WORK_DIR}/build4
                               linux-${machine}.tar.gz)
elseif(OTHER_PLATFORM_TOOLCHAIN)
  check_other_platform_refused(${prefix} ${consumer_source} ${WORK_DIR}/build4
                               mingw-win64.zip ${OTHER_PLATFORM_TOOLCHAIN})
endif()

# And a host of the package's platform and the other bitness does not get it either.
if(TOOLCHAIN_FILE)
  if(TOOLCHAIN_FILE MATCHES "x86_64")
    string(REPLACE "x86_64" "i686" other_bits_toolchain ${TOOLCHAIN_FILE})
  else()
    string(REPLACE "i686" "x86_64" other_bits_toolchain ${TOOLCHAIN_FILE})
  endif()
  set(other_bits 32)
  if(other_bits_toolchain MATCHES "x86_64")
    set(other_bits 64)
  endif()
  check_other_bitness_refused(${prefix} ${consumer_source} ${other_bits_toolchain}
                              ${WORK_DIR}/build5 ${kind}-win${other_bits}.zip)
endif()

# Every command the archive's documents give a user runs as written, in an empty folder
# holding the unpacked archive, under Wine where it starts a Windows program.
if(ARCHIVE)
  set(documented ${python} ${CMAKE_CURRENT_LIST_DIR}/run_documented.py
      --work ${WORK_DIR}/documented)
  if(RUN_WINE)
    list(APPEND documented --wine ${RUN_WINE})
  endif()
  run(${documented} ${prefix})
endif()
