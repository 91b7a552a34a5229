# Installs the libraries, headers and a CMake package, so that a host can
#   find_package(ZORDll 1.0 REQUIRED)
#   target_link_libraries(host PRIVATE ZORDll::ZORDll)
#   zordll_dlls_beside(host)
# and, for recording and (on the simulation) replaying sessions, ZORDll::Recorder and
# ZORDll::Replay; pkg-config files for the same three; the licence, the changelog and the
# documents a host's developer reads.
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

set(zordll_documents LICENSE CHANGELOG.md docs/host-guide.md docs/recording.md
    docs/session-format.md docs/zorreplay.md docs/versioning.md)
list(TRANSFORM zordll_documents PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${zordll_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
if(ZORDLL_MSVC_ABI)
  set(zordll_cxx_abi msvc)
else()
  set(zordll_cxx_abi itanium)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZORDllConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZORDllConfig.cmake INSTALL_DESTINATION ${zordll_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZORDllConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZORDllConfig.cmake
              ${PROJECT_BINARY_DIR}/ZORDllConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZORDllDlls.cmake
        DESTINATION ${zordll_cmake_dir})
