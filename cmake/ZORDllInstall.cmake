# Installs the libraries, headers and a CMake package, so that a host can
#   find_package(ZORDll 1.0 REQUIRED)
#   target_link_libraries(host PRIVATE ZORDll::ZORDll)
# and, for recording and (on the simulation) replaying sessions, ZORDll::Recorder and
# ZORDll::Replay.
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

# The simulation's and the replay library's headers only where the simulation is built.
if(TARGET ZORSim)
  set(zordll_skip_headers)
else()
  set(zordll_skip_headers PATTERN sim EXCLUDE PATTERN replay EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" ${zordll_skip_headers})
install(FILES ${PROJECT_BINARY_DIR}/include/ZORDll/ZORConfig.h
              ${PROJECT_BINARY_DIR}/include/ZORDll/ZORVersion.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZORDll)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# pkg-config, for hosts built without CMake. The prefix is found from the file's own place,
# so the installed tree may be moved.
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
        DESTINATION ${zordll_cmake_dir})
