# zordll_dlls_beside(TARGET): once TARGET is built, copies the DLLs it links (ZORDll.dll,
# TalUtil.dll and any other DLL of an imported or built target) into its folder, so that the
# Windows program starts without a search path. Elsewhere programs find their shared
# libraries through their run path, and it does nothing. Installed with the package, so a
# host's CMake project calls it as the module's own build does.
function(zordll_dlls_beside target)
  if(NOT WIN32)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}>
            $<TARGET_FILE_DIR:${target}>
    COMMAND_EXPAND_LISTS)
endfunction()
