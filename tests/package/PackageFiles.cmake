# The package test's checks of the files themselves (see run.cmake).

# The kind of package under prefix: sim, mingw or msvc, from its CMake package.
function(package_kind prefix out)
  file(STRINGS ${prefix}/lib/cmake/ZORDll/ZORDllConfig.cmake settings
       REGEX "^set\\(ZORDll_(PLATFORM|CXX_ABI) ")
  if(settings MATCHES "\"sim\"")
    set(${out} sim PARENT_SCOPE)
  elseif(settings MATCHES "\"msvc\"")
    set(${out} msvc PARENT_SCOPE)
  else()
    set(${out} mingw PARENT_SCOPE)
  endif()
endfunction()

# Unpacks an archive into an empty directory after checking it against its SHA-256 list,
# and sets out_prefix to the one folder it holds, which is named as the archive is.
function(check_archive archive unpack_dir out_prefix)
  get_filename_component(archive_dir ${archive} DIRECTORY)
  get_filename_component(archive_name ${archive} NAME)
  execute_process(COMMAND sha256sum --check --strict ${archive_name}.sha256
                  WORKING_DIRECTORY ${archive_dir} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${archive} does not match ${archive_name}.sha256:\n${out}")
  endif()
  file(MAKE_DIRECTORY ${unpack_dir})
  file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpack_dir})
  file(GLOB top RELATIVE ${unpack_dir} ${unpack_dir}/*)
  string(REGEX REPLACE "\\.(zip|tar\\.gz)$" "" expected_top ${archive_name})
  if(NOT top STREQUAL expected_top)
    message(FATAL_ERROR "${archive} holds '${top}', not the one folder ${expected_top}")
  endif()
  set(${out_prefix} ${unpack_dir}/${top} PARENT_SCOPE)

  # The name carries the package's version, its ABI and its bitness.
  set(prefix ${unpack_dir}/${top})
  file(STRINGS ${prefix}/include/ZORDll/ZORVersion.h version REGEX "ZORDLL_VERSION_STRING")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version}")
  package_kind(${prefix} kind)
  file(GLOB dlls RELATIVE ${prefix}/bin ${prefix}/bin/*.dll)
  if(kind STREQUAL sim)
    execute_process(COMMAND uname -m OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(expected_name ZORDll-${version}-linux-${machine}.tar.gz)
  else()
    execute_process(COMMAND objdump -f ${prefix}/bin/ZORDll.dll OUTPUT_VARIABLE header)
    if(header MATCHES "pei-i386")
      set(bits 32)
    else()
      set(bits 64)
    endif()
    set(expected_name ZORDll-${version}-${kind}-win${bits}.zip)
  endif()
  if(NOT archive_name STREQUAL expected_name)
    message(FATAL_ERROR "${archive_name} holds a package to be called ${expected_name}")
  endif()

  # Every DLL comes with its import library.
  foreach(dll IN LISTS dlls)
    string(REGEX REPLACE "\\.dll$" "" name ${dll})
    if(NOT EXISTS ${prefix}/lib/${name}.lib AND NOT EXISTS ${prefix}/lib/lib${name}.dll.a)
      message(FATAL_ERROR "${archive_name}: bin/${dll} has no import library in lib/")
    endif()
  endforeach()
endfunction()

# The files a host and its developer need, for the package's kind; the API reference when
# with_reference is true (archives are built with it).
function(check_package_files prefix with_reference)
  package_kind(${prefix} kind)
  set(needed include/ZORDll/ZORInput.h include/ZORDll/ZORVersion.h include/ZORDll/ZORRecorder.h
      include/TalUtil/KBManager.h lib/cmake/ZORDll/ZORDllConfig.cmake
      lib/cmake/ZORDll/ZORDllConfigVersion.cmake lib/cmake/ZORDll/ZORDllDlls.cmake
      lib/pkgconfig/zordll.pc lib/pkgconfig/zordll-recorder.pc
      share/doc/ZORDll/LICENSE share/doc/ZORDll/CHANGELOG.md share/doc/ZORDll/host-guide.md
      share/doc/ZORDll/recording.md share/doc/ZORDll/session-format.md
      share/doc/ZORDll/zorreplay.md share/doc/ZORDll/versioning.md)
  if(with_reference)
    list(APPEND needed share/doc/ZORDll/api/index.html share/doc/ZORDll/api/md_host_guide.html)
  endif()
  if(kind STREQUAL sim)
    list(APPEND needed bin/zorreplay include/ZORDll/sim/ZORSim.h
         include/ZORDll/replay/ZORReplay.h lib/pkgconfig/zordll-replay.pc)
  else()
    list(APPEND needed bin/ZORDll.dll bin/TalUtil.dll)
  endif()
  if(kind STREQUAL mingw)
    list(APPEND needed bin/zorrecord.exe)
  endif()
  foreach(file IN LISTS needed)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not in the package: ${file}")
    endif()
  endforeach()
endfunction()

# The CMake package and the pkg-config files find everything from their own place: no path
# of the checkout or of the build tree is written into them.
function(check_no_build_paths prefix)
  file(GLOB_RECURSE files ${prefix}/lib/cmake/* ${prefix}/lib/pkgconfig/*)
  foreach(file IN LISTS files)
    file(READ ${file} text)
    foreach(path IN LISTS ARGN)
      get_filename_component(path ${path} REALPATH)
      string(FIND "${text}" "${path}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${file} names ${path}, a path of the machine that built it")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every PDB the build made for a program or DLL the package ships is in the package too.
function(check_debug_symbols prefix build_dir)
  file(GLOB_RECURSE made ${build_dir}/*.pdb)
  file(GLOB_RECURSE shipped RELATIVE ${prefix} ${prefix}/*)
  foreach(pdb IN LISTS made)
    get_filename_component(name ${pdb} NAME_WE)
    get_filename_component(pdb_name ${pdb} NAME)
    if(EXISTS ${prefix}/bin/${name}.dll OR EXISTS ${prefix}/bin/${name}.exe)
      list(FILTER shipped INCLUDE REGEX "(^|/)${pdb_name}$")
      if(NOT shipped)
        message(FATAL_ERROR "${pdb_name}, the debug symbols of a shipped file, is not shipped")
      endif()
      file(GLOB_RECURSE shipped RELATIVE ${prefix} ${prefix}/*)
    endif()
  endforeach()
endfunction()

# The flags of pkg-config --cflags --libs for the given modules, as a list.
function(pkg_config_flags out)
  execute_process(COMMAND pkg-config --cflags --libs ${ARGN} OUTPUT_VARIABLE flags
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN}: ${errors}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# The pkg-config modules have the headers' version, name the package's own libraries, which
# are in lib/, and put the recorder's and the replay library's before the module's, which
# they need. Sets pc_zordll, pc_zordll_recorder and (on the simulation)
# pc_zordll_recorder_replay to the modules' flags.
function(check_pkg_config_libraries prefix)
  package_kind(${prefix} kind)
  file(STRINGS ${prefix}/include/ZORDll/ZORVersion.h version REGEX "ZORDLL_VERSION_STRING")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version}")
  set(modules zordll zordll-recorder)
  if(kind STREQUAL sim)
    list(APPEND modules zordll-replay)
  endif()
  foreach(module IN LISTS modules)
    execute_process(COMMAND pkg-config --modversion ${module} OUTPUT_VARIABLE module_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT module_version STREQUAL version)
      message(FATAL_ERROR "pkg-config ${module}: version '${module_version}', "
                          "the headers' '${version}'")
    endif()
  endforeach()
  pkg_config_flags(zordll zordll)
  pkg_config_flags(recorder zordll-recorder)
  set(checked "${recorder}")
  if(kind STREQUAL sim)
    pkg_config_flags(recorder_replay zordll-recorder zordll-replay)
    set(checked "${recorder_replay}")
    set(pc_zordll_recorder_replay ${recorder_replay} PARENT_SCOPE)
  endif()
  list(FIND checked -lZORDll module_at)
  foreach(library ZORRecorder ZORReplay)
    list(FIND checked -l${library} at)
    if(at GREATER module_at AND NOT module_at EQUAL -1)
      message(FATAL_ERROR "pkg-config puts -l${library} after -lZORDll: ${checked}")
    endif()
  endforeach()
  foreach(flag IN LISTS checked)
    if(flag MATCHES "^-l(ZOR.*|TalUtil)$")
      set(name ${CMAKE_MATCH_1})
      file(GLOB found ${prefix}/lib/lib${name}.so ${prefix}/lib/lib${name}.a
           ${prefix}/lib/lib${name}.dll.a ${prefix}/lib/${name}.lib)
      if(NOT found)
        message(FATAL_ERROR "pkg-config names ${flag}, which is not in lib/")
      endif()
    endif()
  endforeach()
  set(pc_zordll ${zordll} PARENT_SCOPE)
  set(pc_zordll_recorder ${recorder} PARENT_SCOPE)
endfunction()

# The package's tools run from its bin/: zorreplay replays the tour as the checkout's copy
# says; zorrecord records, and its hint names the file's Linux path.
function(check_tools prefix source_dir work_dir)
  package_kind(${prefix} kind)
  if(kind STREQUAL sim)
    set(examples ${source_dir}/tools/replay/examples)
    execute_process(COMMAND ${prefix}/bin/zorreplay ${examples}/tour.session
                    OUTPUT_VARIABLE out RESULT_VARIABLE result ERROR_VARIABLE errors)
    file(READ ${examples}/tour.expected expected)
    if(NOT result EQUAL 0 OR NOT out STREQUAL expected)
      message(FATAL_ERROR "the package's zorreplay (${result}): ${errors}\n${out}")
    endif()
  elseif(kind STREQUAL mingw)
    set(session ${work_dir}/zorrecord.session)
    run_program(${prefix}/bin/zorrecord.exe --seconds 1 Z:${session})
    file(STRINGS ${session} polls REGEX "^poll$")
    if(NOT run_output MATCHES "Replay with: zorreplay [^\n]* ${session}\n" OR NOT polls)
      message(FATAL_ERROR "the package's zorrecord:\n${run_output}")
    endif()
  endif()
endfunction()

# A host of the other C++ ABI is refused with one sentence that names its own build.
function(check_other_abi_refused prefix consumer_source toolchain build_dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${build_dir}
                  -DCMAKE_PREFIX_PATH=${prefix} --toolchain ${toolchain}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  string(REGEX REPLACE ".*Reason given by package: " "" reason "${errors}")
  set(sentence "this ZORDll is built for hosts of the [A-Za-z]+ C\\+\\+ ABI \\([^)]*\\), but the "
               "host's compiler \\([A-Za-z]+\\) uses the [A-Za-z]+ C\\+\\+ ABI \\([^)]*\\): use "
               "the ZORDll-[0-9.]+-(mingw|msvc)-win(32|64)\\.zip archive, or build the "
               "(msvc-)?win(32|64) preset")
  string(JOIN "" sentence ${sentence})
  if(result EQUAL 0 OR NOT reason MATCHES "^${sentence}" OR reason MATCHES ";")
    message(FATAL_ERROR "a host of the other C++ ABI was not refused as it should be:\n${errors}")
  endif()
endfunction()
