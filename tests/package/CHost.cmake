# The package test's C host (see run.cmake): the package's example C host,
# share/doc/ZORDll/examples/c, built against the package and run. On Linux with CMake, on the
# simulation, also replaying the tour, and it must be C alone; the Python binding too. For a Windows package with both C compilers of its bitness, whichever C++ ABI
# the package serves: mingw-w64 gcc through CMake and the mingw-w64 toolchain file (a C host's
# project is not refused by either package), and clang-cl (/TC) by hand against the import
# library; each program runs under Wine with the package's DLLs beside it.
include(${CMAKE_CURRENT_LIST_DIR}/../capi/ClangClHost.cmake)

function(expect_output what output expected)
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} did not print \"${expected}\":\n${output}")
  endif()
endfunction()

# A program of C alone: it names no C++ symbol and needs no C++ runtime of its own.
function(check_c_alone program)
  execute_process(COMMAND nm -u ${program} OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(undefined MATCHES "_Z" OR dynamic MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "${program} is not C alone:\n${undefined}\n${dynamic}")
  endif()
endfunction()

# The Python binding in the Linux archive, its tests run against the archive's library, headers
# and examples, which it finds beside itself.
function(check_python_binding prefix work_dir)
  find_program(pytest NAMES pytest-3 pytest REQUIRED)
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  set(ENV{PYTHONPATH} ${prefix}/share/ZORDll/python)
  set(ENV{ZORDLL_INCLUDE} ${prefix}/include)
  set(ENV{ZORDLL_EXAMPLES} ${prefix}/share/doc/ZORDll/examples)
  unset(ENV{ZORDLL_LIBRARY})
  run(${pytest} -p no:cacheprovider --basetemp=${work_dir}/pytest
      ${CMAKE_CURRENT_LIST_DIR}/../../bindings/python/tests)
  expect_output("the Python binding's tests" "${run_output}" " passed")
endfunction()

function(check_c_host prefix work_dir)
  set(example ${prefix}/share/doc/ZORDll/examples/c)
  if(NOT TOOLCHAIN_FILE)
    run(${CMAKE_COMMAND} -S ${example} -B ${work_dir}/c-host ${configure_args})
    run(${CMAKE_COMMAND} --build ${work_dir}/c-host)
    run(${work_dir}/c-host/zor_example_c_host)
    expect_output("the C host" "${run_output}" "click at (300, 200) with shift")
    run(${work_dir}/c-host/zor_example_c_host ${prefix}/share/doc/ZORDll/examples/tour.session)
    expect_output("the C host replaying the tour" "${run_output}"
                  "click at (620, 360) with shift")
    check_c_alone(${work_dir}/c-host/zor_example_c_host)
    return()
  endif()
  string(REGEX MATCH "(i686|x86_64)" processor "${TOOLCHAIN_FILE}")
  set(ready "zor_example_c_host: click in the window; close it to stop")

  run(${CMAKE_COMMAND} -S ${example} -B ${work_dir}/c-gcc -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_BUILD_TYPE=Release --toolchain
      ${CMAKE_CURRENT_LIST_DIR}/../../cmake/toolchain-mingw-${processor}.cmake)
  run(${CMAKE_COMMAND} --build ${work_dir}/c-gcc)
  run_program(${work_dir}/c-gcc/zor_example_c_host.exe --seconds 1)
  expect_output("the C host built by mingw-w64 gcc" "${run_output}" "${ready}")

  find_program(clang_cl NAMES clang-cl clang-cl-14 REQUIRED)
  find_program(lld_link NAMES lld-link lld-link-14 REQUIRED)
  zordll_clang_cl_host_options(${processor} compile link)
  file(GLOB import_library ${prefix}/lib/ZORDll.lib ${prefix}/lib/libZORDll.dll.a)
  set(dir ${work_dir}/c-clang-cl)
  file(MAKE_DIRECTORY ${dir})
  run(${clang_cl} ${compile} /I${prefix}/include /c /Fo${dir}/ -- ${example}/win32.c
      ${example}/minimal-host.c ${CMAKE_CURRENT_LIST_DIR}/../capi/host/bare_start.c)
  run(${lld_link} ${link} ${dir}/win32.obj ${dir}/minimal-host.obj ${dir}/bare_start.obj
      ${import_library} /out:${dir}/zor_example_c_host.exe)
  file(COPY ${prefix}/bin/ZORDll.dll ${prefix}/bin/TalUtil.dll DESTINATION ${dir})
  run_program(${dir}/zor_example_c_host.exe --seconds 1)
  expect_output("the C host built by clang-cl" "${run_output}" "${ready}")
endfunction()
