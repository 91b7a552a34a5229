# Installs the libraries, headers and a CMake package, so that a host can
#   find_package(ZORDll 1.0 REQUIRED)
#   target_link_libraries(host PRIVATE ZORDll::ZORDll)
include(CMakePackageConfigHelpers)

set(zordll_targets ZORPlatform TalUtil ZORDll)
if(TARGET ZORSim)
  list(APPEND zordll_targets ZORSim)
endif()
install(TARGETS ${zordll_targets} EXPORT ZORDllTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The simulation's headers only where the simulation is built.
if(TARGET ZORSim)
  set(zordll_skip_headers)
else()
  set(zordll_skip_headers PATTERN sim EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h" ${zordll_skip_headers})
install(FILES ${PROJECT_BINARY_DIR}/include/ZORDll/ZORConfig.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ZORDll)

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
