# zordll_dlls_beside(TARGET): once TARGET is built, copies the DLLs it links (ZORDll.dll,
# TalUtil.dll and any other DLL of an imported or built target) into its folder, each with the
# debug information that lies beside it where there is some (the MSVC-ABI DLLs' ZORDll.pdb,
# TalUtil.pdb; the mingw-w64 DLLs' ZORDll.dll.debug, TalUtil.dll.debug), so that the Windows
# program starts without a search path and a debugger finds the DLLs' symbols. Elsewhere programs find their shared libraries through their run path, and it does
# nothing. Installed with the package, so a host's CMake project calls it as the module's own
# build does.
function(zordll_dlls_beside target)
  if(NOT WIN32)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DZORDLL_DESTINATION=$<TARGET_FILE_DIR:${target}>
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZORDllCopyDlls.cmake
            $<TARGET_RUNTIME_DLLS:${target}>
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()
