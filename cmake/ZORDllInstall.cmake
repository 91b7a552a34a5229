# Installs the libraries, headers and a CMake package, so that a host can
#   find_package(ZORDll 1.1 REQUIRED)
#   target_link_libraries(host PRIVATE ZORDll::ZORDll)
#   zordll_dlls_beside(host)
# and, for recording and (on the simulation) replaying sessions, ZORDll::Recorder and
# ZORDll::Replay; pkg-config files for the same three; the licence, the changelog, the
# documents a host's developer reads and the examples; with mingw-w64, the toolchain file
# that cross-builds a host from Linux.
include(CMakePackageConfigHelpers)

set(zordll_targets ZORPlatform TalUtil ZORDll ZORRecorder)
if(TARGET ZORSim)
  list(APPEND zordll_targets ZORSim ZORReplay)
endif()
install(TARGETS ${zordll_targets} EXPORT ZORDllTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The MSVC-ABI DLLs' debug information, a PDB beside each DLL.
if(ZORDLL_MSVC_ABI)
  install(FILES $<TARGET_PDB_FILE:ZORDll> $<TARGET_PDB_FILE:TalUtil>
          DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# zordll_install_debug_file(TARGET DESTINATION), after TARGET's install(TARGETS): with
# mingw-w64, the DLL or program is installed stripped, its debug information (the DWARF
# sections and the symbol table) in NAME.debug beside it, which the stripped file's debug link
# names with its checksum, so that GDB and llvm-symbolizer find it there. Both are made from
# the file the build made, which keeps everything. objcopy stamps a PE image with the time
# unless SOURCE_DATE_EPOCH says otherwise: 0, no time, as the linker left it. Elsewhere it
# does nothing: the MSVC-ABI DLLs have their PDBs.
function(zordll_install_debug_file target destination)
  if(NOT MINGW)
    return()
  endif()
  set(built $<TARGET_FILE:${target}>)
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
  set(objcopy "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0 \"${CMAKE_OBJCOPY}\"")
  install(CODE "
    message(STATUS \"Installing: ${installed}.debug, and the file stripped\")
    execute_process(COMMAND ${objcopy} --only-keep-debug \"${built}\" \"${installed}.debug\"
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${objcopy} --strip-all \"--add-gnu-debuglink=${installed}.debug\"
                            \"${built}\" \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD \"${installed}.debug\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
endfunction()
zordll_install_debug_file(ZORDll ${CMAKE_INSTALL_BINDIR})
zordll_install_debug_file(TalUtil ${CMAKE_INSTALL_BINDIR})

# The public headers, relative to their include folder: the simulation's and the replay
# library's only where the simulation is built. The API reference is made from this list.
file(GLOB_RECURSE ZORDLL_PUBLIC_HEADERS RELATIVE ${PROJECT_SOURCE_DIR}/include CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/include/*.h)
if(NOT TARGET ZORSim)
  list(FILTER ZORDLL_PUBLIC_HEADERS EXCLUDE REGEX "^ZORDll/(sim|replay)/")
endif()
set(ZORDLL_GENERATED_HEADERS ZORDll/ZORConfig.h ZORDll/ZORVersion.h)
foreach(header IN LISTS ZORDLL_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/include/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()
foreach(header IN LISTS ZORDLL_GENERATED_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_BINARY_DIR}/include/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()

# The documents and the examples keep the places they have in the source tree, below
# share/doc/ZORDll, so that their links to each other hold in both: the licence and the
# changelog, docs/ and examples/ (the tour session with its expected output, and the example
# hosts, C++ and C; the minimal hosts are the README's).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(zordll_documents host-guide.md recording.md session-format.md zorreplay.md versioning.md)
list(TRANSFORM zordll_documents PREPEND ${PROJECT_SOURCE_DIR}/docs/)
install(FILES ${zordll_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
set(zordll_examples_dir ${PROJECT_SOURCE_DIR}/examples)
install(FILES ${zordll_examples_dir}/tour.session ${zordll_examples_dir}/tour.expected
              ${zordll_examples_dir}/tour.expected.jsonl
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${zordll_examples_dir}/host ${zordll_examples_dir}/hosttest
                  ${zordll_examples_dir}/c ${zordll_examples_dir}/python
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples PATTERN __pycache__ EXCLUDE)
install(FILES ${ZORDLL_MINIMAL_HOST} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/host)
install(FILES ${ZORDLL_MINIMAL_C_HOST} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/c)

# The Python binding, for the Linux library and the Windows DLLs alike: a package of Python
# sources that finds the library of the tree it lies in.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/zordll
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ZORDll/python PATTERN __pycache__ EXCLUDE)

# A mingw-w64 host cross-built from Linux takes the module's own toolchain file, which makes
# every prefix named in CMAKE_PREFIX_PATH a search root; installed as it is, with the files
# it includes.
set(zordll_toolchain ${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-${CMAKE_SYSTEM_PROCESSOR}.cmake)
if(MINGW AND EXISTS ${zordll_toolchain})
  install(FILES ${zordll_toolchain} ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
                ${PROJECT_SOURCE_DIR}/cmake/windows-find-roots.cmake
          DESTINATION ${CMAKE_INSTALL_DATADIR}/ZORDll/cmake)
endif()

# pkg-config, for hosts built without CMake: zordll, and zordll-recorder and zordll-replay,
# which require it, so that their libraries come before the module's on the link line. The
# prefix is found from the file's own place, so the installed tree may be moved.
set(zordll_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH zordll_pc_prefix_from_pcdir /prefix/${zordll_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" zordll_pc_prefix_from_pcdir ${zordll_pc_prefix_from_pcdir})
if(TARGET ZORSim)
  set(zordll_pc_platform_libs -lZORSim)
else()
  set(zordll_pc_platform_libs "-ldinput8 -ldxguid -luser32")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zordll.pc.in ${PROJECT_BINARY_DIR}/zordll.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zordll.pc DESTINATION ${zordll_pc_dir})

function(zordll_library_pc name library description)
  set(zordll_pc_name "${name}")
  set(zordll_pc_library ${library})
  set(zordll_pc_description "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zordll-library.pc.in
                 ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${zordll_pc_dir})
endfunction()
zordll_library_pc(zordll-recorder ZORRecorder
                  "Records the input a ZORDll device reads into session files")
if(TARGET ZORSim)
  zordll_library_pc(zordll-replay ZORReplay
                    "Replays session files through a ZORDll device on the simulated platform")
endif()

set(zordll_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZORDll)
install(EXPORT ZORDllTargets NAMESPACE ZORDll:: DESTINATION ${zordll_cmake_dir})
# The C++ ABI, and the archive and presets that build the package, by their names.
if(ZORDLL_MSVC_ABI)
  set(zordll_cxx_abi msvc)
  set(zordll_archive_kind msvc)
  set(zordll_preset_prefix msvc-)
else()
  set(zordll_cxx_abi itanium)
  set(zordll_archive_kind mingw)
  set(zordll_preset_prefix "")
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZORDllConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZORDllConfig.cmake INSTALL_DESTINATION ${zordll_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZORDllVersionRules.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZORDllConfigVersion.cmake.in
               ${PROJECT_BINARY_DIR}/ZORDllConfigVersion.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ZORDllConfig.cmake
              ${PROJECT_BINARY_DIR}/ZORDllConfigVersion.cmake
              ${PROJECT_BINARY_DIR}/ZORDllVersionRules.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZORDllDlls.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZORDllCopyDlls.cmake
        DESTINATION ${zordll_cmake_dir})
