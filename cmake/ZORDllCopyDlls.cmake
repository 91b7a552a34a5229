# cmake -DZORDLL_DESTINATION=FOLDER -P ZORDllCopyDlls.cmake DLL...: copies each DLL into FOLDER,
# and its debug information where it lies beside it: its PDB (the same name, .pdb) or its
# debug file (the DLL's name and .debug); files already the same are left alone.
# zordll_dlls_beside (ZORDllDlls.cmake) runs it after a program's build.
# The DLLs are the arguments after the script's own path, which follows -P.
set(dlls)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 2 ${last})
  math(EXPR before "${index} - 1")
  if(CMAKE_ARGV${before} STREQUAL "-P")
    math(EXPR first "${index} + 1")
  endif()
  if(DEFINED first AND index GREATER_EQUAL first)
    list(APPEND dlls "${CMAKE_ARGV${index}}")
  endif()
endforeach()
foreach(dll IN LISTS dlls)
  get_filename_component(name "${dll}" NAME)
  file(COPY_FILE "${dll}" "${ZORDLL_DESTINATION}/${name}" ONLY_IF_DIFFERENT)
  string(REGEX REPLACE "\\.[^.]*$" ".pdb" pdb "${dll}")
  foreach(debug IN ITEMS "${pdb}" "${dll}.debug")
    if(EXISTS "${debug}")
      get_filename_component(name "${debug}" NAME)
      file(COPY_FILE "${debug}" "${ZORDLL_DESTINATION}/${name}" ONLY_IF_DIFFERENT)
    endif()
  endforeach()
endforeach()
