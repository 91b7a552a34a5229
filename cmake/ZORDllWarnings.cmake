# How the project's own targets are built: their warnings and shared libraries.

# Warnings every target of the project is built with.
function(zordll_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZORDLL_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${ZORDLL_WERROR}>:-Werror>)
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
endfunction()
