# Installs the module from BUILD_DIR into WORK_DIR and checks the installed package: the
# licence, changelog, version header and pkg-config file are there; a consumer project built
# with find_package through CMAKE_PREFIX_PATH, and the same consumer built with pkg-config
# alone, both run. For Windows builds TOOLCHAIN_FILE is the toolchain file the module was
# built with and the consumers run under Wine through RUN_WINE (python, script, arguments,
# separated by "|"); the package also holds the Debug libraries, which the consumer's Debug
# build links, without a warning, and runs with; SYMBOLIZE (a command, separated by "|")
# checks the installed DLLs' debug information. Optional: CONSUMER_DIR, another consumer
# project, built with CMake only; OTHER_ABI_TOOLCHAIN, a toolchain file of the other C++ ABI,
# whose hosts the package must refuse.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
  message(STATUS "${out}")
endfunction()

function(run_consumer program)
  if(RUN_WINE)
    string(REPLACE "|" ";" runner "${RUN_WINE}")
    run(${runner} ${program})
  else()
    run(${program})
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(consumer_source ${CMAKE_CURRENT_LIST_DIR})
if(CONSUMER_DIR)
  set(consumer_source ${CONSUMER_DIR})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(installed share/doc/ZORDll/LICENSE share/doc/ZORDll/CHANGELOG.md
                  include/ZORDll/ZORVersion.h lib/pkgconfig/zordll.pc)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

set(configure_args -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
if(TOOLCHAIN_FILE)
  list(APPEND configure_args --toolchain ${TOOLCHAIN_FILE})
else()
  list(APPEND configure_args -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
run(${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build ${configure_args})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
if(TOOLCHAIN_FILE)
  run_consumer(${WORK_DIR}/build/consumer.exe)
else()
  run_consumer(${WORK_DIR}/build/consumer)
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
  run_consumer(${WORK_DIR}/build-debug/consumer.exe)
  string(REPLACE "|" ";" symbolize "${SYMBOLIZE}")
  file(GLOB installed_dlls ${prefix}/bin/ZORDll*.dll)
  run(${symbolize} --work ${WORK_DIR}/symbolize ${installed_dlls})
endif()

# pkg-config alone, as a build without CMake uses it: only the installed package's file.
if(NOT CONSUMER_DIR)
  file(READ ${prefix}/include/ZORDll/ZORVersion.h version_header)
  string(REGEX MATCH "ZORDLL_VERSION_STRING \"([0-9.]+)\"" _ "${version_header}")
  set(header_version "${CMAKE_MATCH_1}")
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  execute_process(COMMAND pkg-config --cflags --libs zordll OUTPUT_VARIABLE flags
                  RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND pkg-config --modversion zordll OUTPUT_VARIABLE pc_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT pc_version STREQUAL header_version)
    message(FATAL_ERROR "pkg-config zordll: ${result}, version '${pc_version}', "
                        "header '${header_version}'")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(pc_dir ${WORK_DIR}/pkgconfig)
  file(MAKE_DIRECTORY ${pc_dir})
  set(compile ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wnon-virtual-dtor -Werror
              -DZORDLL_PACKAGE_VERSION="${header_version}")
  if(TOOLCHAIN_FILE)
    file(COPY ${prefix}/bin/ DESTINATION ${pc_dir} FILES_MATCHING PATTERN "*.dll")
    run(${compile} ${consumer_source}/WinConsumer.cpp ${flags} -static-libgcc -static-libstdc++
        -o ${pc_dir}/consumer.exe)
    run_consumer(${pc_dir}/consumer.exe)
  else()
    run(${compile} ${consumer_source}/SimConsumer.cpp ${flags} -Wl,-rpath,${prefix}/lib
        -o ${pc_dir}/consumer)
    run_consumer(${pc_dir}/consumer)
  endif()
endif()

# A host asking for another major version must not get this one.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build2
                ${configure_args} -DZORDLL_WANTED_VERSION=2.0
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "ZORDll")
  message(FATAL_ERROR "find_package(ZORDll 2.0) accepted version 1:\n${errors}")
endif()

# A host compiled for the other C++ ABI must not get this package.
if(OTHER_ABI_TOOLCHAIN)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${WORK_DIR}/build3
                  -DCMAKE_PREFIX_PATH=${prefix} --toolchain ${OTHER_ABI_TOOLCHAIN}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(result EQUAL 0 OR NOT errors MATCHES "built for [a-z]+ C\\+\\+ hosts")
    message(FATAL_ERROR "a host of the other C++ ABI accepted the package:\n${errors}")
  endif()
endif()
