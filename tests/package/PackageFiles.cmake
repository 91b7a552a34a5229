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
      include/ZORDll/zordll.h include/TalUtil/KBManager.h lib/cmake/ZORDll/ZORDllConfig.cmake
      lib/cmake/ZORDll/ZORDllConfigVersion.cmake lib/cmake/ZORDll/ZORDllVersionRules.cmake
      lib/cmake/ZORDll/ZORDllDlls.cmake
      lib/cmake/ZORDll/ZORDllCopyDlls.cmake
      lib/pkgconfig/zordll.pc lib/pkgconfig/zordll-recorder.pc
      share/doc/ZORDll/LICENSE share/doc/ZORDll/CHANGELOG.md share/doc/ZORDll/docs/host-guide.md
      share/doc/ZORDll/docs/recording.md share/doc/ZORDll/docs/session-format.md
      share/doc/ZORDll/docs/zorreplay.md share/doc/ZORDll/docs/versioning.md
      share/doc/ZORDll/examples/tour.session share/doc/ZORDll/examples/tour.expected
      share/doc/ZORDll/examples/host/CMakeLists.txt share/doc/ZORDll/examples/host/minimal-host.cpp
      share/doc/ZORDll/examples/hosttest/CMakeLists.txt share/doc/ZORDll/examples/c/CMakeLists.txt
      share/doc/ZORDll/examples/c/minimal-host.c share/ZORDll/python/zordll/__init__.py
      share/ZORDll/python/zordll/_library.py share/ZORDll/python/zordll/sim.py)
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
    file(GLOB toolchain RELATIVE ${prefix} ${prefix}/share/ZORDll/cmake/toolchain-mingw-*.cmake)
    list(APPEND needed bin/zorrecord.exe share/ZORDll/cmake/mingw-w64.cmake
         share/ZORDll/cmake/windows-find-roots.cmake ${toolchain})
    if(NOT toolchain)
      message(FATAL_ERROR "not in the package: share/ZORDll/cmake/toolchain-mingw-*.cmake")
    endif()
  endif()
  foreach(file IN LISTS needed)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not in the package: ${file}")
    endif()
  endforeach()
endfunction()

# An archive's top holds the licence and a README for it, which names the archive's folder
# and, in the Linux archive, the glibc and the libstdc++ its programs and libraries need at
# least: the newest symbol versions they ask for.
function(check_archive_top prefix)
  file(READ ${prefix}/share/doc/ZORDll/LICENSE licence)
  file(READ ${prefix}/LICENSE top_licence)
  if(NOT top_licence STREQUAL licence)
    message(FATAL_ERROR "the archive's top has no LICENSE, or another one")
  endif()
  file(READ ${prefix}/README.md readme)
  get_filename_component(folder ${prefix} NAME)
  string(FIND "${readme}" "`${folder}`" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the archive's README.md does not name its folder, ${folder}")
  endif()
  package_kind(${prefix} kind)
  if(NOT kind STREQUAL sim)
    return()
  endif()
  file(GLOB elves ${prefix}/bin/* ${prefix}/lib/*.so.*.*)
  set(newest_GLIBC 0)
  set(newest_GLIBCXX 0)
  foreach(elf IN LISTS elves)
    execute_process(COMMAND objdump -T ${elf} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "GLIBC(XX)?_[0-9]+(\\.[0-9]+)+" needed "${symbols}")
    foreach(version IN LISTS needed)
      string(REGEX MATCH "^[A-Z]+" library ${version})
      string(REGEX REPLACE "^[A-Z]+_" "" version ${version})
      if(version VERSION_GREATER newest_${library})
        set(newest_${library} ${version})
      endif()
    endforeach()
  endforeach()
  if(NOT readme MATCHES "glibc ${newest_GLIBC} or later" OR
     NOT readme MATCHES "`GLIBCXX_${newest_GLIBCXX}`")
    message(FATAL_ERROR "the README does not say that the archive needs glibc "
                        "${newest_GLIBC} and GLIBCXX_${newest_GLIBCXX}")
  endif()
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

# The package's tools run from its bin/: zorreplay replays the package's tour as its expected
# output says, which is the checkout's; zorrecord records, to a name that is not ASCII, and its
# hint names the file's Linux path. Asked for their help, both give it and succeed.
function(check_tools prefix source_dir work_dir)
  package_kind(${prefix} kind)
  set(examples ${prefix}/share/doc/ZORDll/examples)
  foreach(file tour.session tour.expected)
    file(READ ${examples}/${file} shipped)
    file(READ ${source_dir}/examples/${file} checkout)
    if(NOT shipped STREQUAL checkout)
      message(FATAL_ERROR "the package's examples/${file} is not the checkout's")
    endif()
  endforeach()
  if(kind STREQUAL sim)
    execute_process(COMMAND ${prefix}/bin/zorreplay ${examples}/tour.session
                    OUTPUT_VARIABLE out RESULT_VARIABLE result ERROR_VARIABLE errors)
    file(READ ${examples}/tour.expected expected)
    if(NOT result EQUAL 0 OR NOT out STREQUAL expected)
      message(FATAL_ERROR "the package's zorreplay (${result}): ${errors}\n${out}")
    endif()
    run(${prefix}/bin/zorreplay --help)
    if(NOT run_output MATCHES "^Usage: zorreplay ")
      message(FATAL_ERROR "zorreplay --help:\n${run_output}")
    endif()
  elseif(kind STREQUAL mingw)
    # A name in two scripts, which the tool takes as wide characters and the recorder as UTF-8;
    # its hint quotes it for the shell.
    set(session "${work_dir}/zorrecord café ✓.session")
    run_program(${prefix}/bin/zorrecord.exe --seconds 1 "Z:${session}")
    file(STRINGS "${session}" polls REGEX "^poll$")
    if(NOT run_output MATCHES "Replay with: zorreplay [^\n]* '${session}'\n" OR NOT polls)
      message(FATAL_ERROR "the package's zorrecord:\n${run_output}")
    endif()
    run_program(${prefix}/bin/zorrecord.exe --help)
    if(NOT run_output MATCHES "^Usage: zorrecord [^\n]*\n.*--seconds S .*--help ")
      message(FATAL_ERROR "zorrecord --help:\n${run_output}")
    endif()
  endif()
endfunction()

# The debug information of the package's DLLs, their PDBs or debug files where it has them,
# was copied beside a host's program with the DLLs (zordll_dlls_beside); suffix is the
# configuration's, d for Debug.
function(check_debug_beside prefix program_dir suffix)
  foreach(name ZORDll TalUtil)
    foreach(debug ${name}${suffix}.pdb ${name}${suffix}.dll.debug)
      if(EXISTS ${prefix}/bin/${debug} AND NOT EXISTS ${program_dir}/${debug})
        message(FATAL_ERROR "zordll_dlls_beside left ${debug} out of ${program_dir}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Configures the consumer against the package, with the further arguments given, for a host
# the package must refuse (what it is, for the message); fails unless it is refused, and sets
# out to what CMake said, on one line, and reason to the package's own reason in it.
function(configure_refused out reason what prefix consumer_source build_dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer_source} -B ${build_dir}
                  -DCMAKE_PREFIX_PATH=${prefix} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  if(result EQUAL 0)
    message(FATAL_ERROR "a host of ${what} got the package:\n${errors}")
  endif()
  string(REGEX REPLACE ".*Reason given by package: " "" given "${errors}")
  set(${out} "${errors}" PARENT_SCOPE)
  set(${reason} "${given}" PARENT_SCOPE)
endfunction()

# A host of the other platform is refused with one sentence that names the archive of its own
# platform: a Linux host pointed at a Windows package, or a Windows host, cross-built with
# the toolchain file given after the archive, pointed at the Linux one.
function(check_other_platform_refused prefix consumer_source build_dir expected_archive)
  set(toolchain)
  if(ARGN)
    set(toolchain --toolchain ${ARGN})
  endif()
  configure_refused(errors reason "the other platform" ${prefix} ${consumer_source} ${build_dir}
                    ${toolchain})
  string(REPLACE "." "\\." expected_archive "${expected_archive}")
  string(CONCAT sentence "this ZORDll is built for (Windows hosts \\(DirectInput 8\\)|the "
         "simulated platform \\(hosts' tests on Linux\\)), but the host is built for [A-Za-z]+: "
         "use the ZORDll-[0-9.]+-${expected_archive} archive, or build the (linux|win(32|64)) "
         "preset of the source archive, ZORDll-[0-9.]+-src\\.tar\\.gz")
  if(NOT reason MATCHES "^${sentence}" OR reason MATCHES ";")
    message(FATAL_ERROR "a host of the other platform was not refused as it should be:\n"
                        "${errors}")
  endif()
endfunction()

# A host of the package's platform and the other bitness does not get it: find_package says
# it considered the package, names its bitness and the archive of the host's own, of the same
# kind, which the archive's name gives (expected_archive: mingw-win32.zip, for instance).
function(check_other_bitness_refused prefix consumer_source toolchain build_dir expected_archive)
  configure_refused(errors reason "the other bitness" ${prefix} ${consumer_source} ${build_dir}
                    --toolchain ${toolchain})
  string(REPLACE "." "\\." expected_archive "${expected_archive}")
  string(CONCAT considered "considered but not accepted: [^ ]*ZORDllConfig\\.cmake, "
         "version: [0-9.]+, for (32|64)-bit hosts: a (32|64)-bit host takes the "
         "ZORDll-[0-9.]+-${expected_archive} archive, or builds the (msvc-)?win(32|64) preset "
         "of the source archive, ZORDll-[0-9.]+-src\\.tar\\.gz")
  if(NOT errors MATCHES "${considered}" OR CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "a host of the other bitness was not refused as it should be:\n"
                        "${errors}")
  endif()
endfunction()

# A host of the other C++ ABI is refused with one sentence that names its own build.
function(check_other_abi_refused prefix consumer_source toolchain build_dir)
  configure_refused(errors reason "the other C++ ABI" ${prefix} ${consumer_source} ${build_dir}
                    --toolchain ${toolchain})
  string(CONCAT sentence "this ZORDll is built for hosts of the [A-Za-z]+ C\\+\\+ ABI "
         "\\([^)]*\\), but the host's compiler \\([A-Za-z]+\\) uses the [A-Za-z]+ C\\+\\+ ABI "
         "\\([^)]*\\): use the ZORDll-[0-9.]+-(mingw|msvc)-win(32|64)\\.zip archive, or build the "
         "(msvc-)?win(32|64) preset of the source archive, ZORDll-[0-9.]+-src\\.tar\\.gz")
  if(NOT reason MATCHES "^${sentence}" OR reason MATCHES ";")
    message(FATAL_ERROR "a host of the other C++ ABI was not refused as it should be:\n${errors}")
  endif()
endfunction()
