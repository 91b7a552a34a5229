# How the project's own targets are built: their warnings and shared libraries.

# Warnings every target of the project is built with.
function(zordll_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZORDLL_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${ZORDLL_WERROR}>:-Werror>)
  endif()
endfunction()

# Debug information of the installed libraries in every configuration. In the MSVC ABI it is
# CodeView: in the objects of a static library (as /Z7 puts it there), and for a DLL in a PDB
# beside it that names no build folder (/pdbaltpath), so that a debugger or symbolizer finds
# it beside the installed DLL; optimised configurations keep the linker's optimisations, which
# /debug would otherwise turn off. Elsewhere the build type decides (-g in RelWithDebInfo).
function(zordll_debug_information target)
  if(NOT ZORDLL_MSVC_ABI)
    return()
  endif()
  target_compile_options(${target} PRIVATE -g -gcodeview)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL SHARED_LIBRARY)
    target_link_options(${target} PRIVATE LINKER:/debug LINKER:/pdbaltpath:%_PDB%
                        $<$<NOT:$<CONFIG:Debug>>:LINKER:/opt:ref,/opt:icf>)
  endif()
endfunction()

# Shared libraries are named alike on every platform: ZORDll.dll, libZORDll.so.
function(zordll_shared_library target)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON
                                             VERSION ${PROJECT_VERSION}
                                             SOVERSION ${PROJECT_VERSION_MAJOR})
  # Installed outside Windows, the libraries find each other in their own folder.
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  zordll_warnings(${target})
  zordll_debug_information(${target})
endfunction()
