# The README's minimal hosts, written out of README.md when they change, so that every build
# compiles them as they stand (examples/) and the package ships them: the C++ block under
# "## A minimal host" as examples/host/minimal-host.cpp (ZORDLL_MINIMAL_HOST), the C block
# under "## A minimal C host" as examples/c/minimal-host.c (ZORDLL_MINIMAL_C_HOST).
file(READ ${PROJECT_SOURCE_DIR}/README.md zordll_readme)

# Writes the first ```language block of the README's section to output.
function(zordll_readme_block section language output)
  string(FIND "${zordll_readme}" "${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no \"${section}\" section")
  endif()
  string(SUBSTRING "${zordll_readme}" ${at} -1 rest)
  string(FIND "${rest}" "```${language}\n" open)
  string(FIND "${rest}" "\n```\n" close)
  if(open EQUAL -1 OR close LESS open)
    message(FATAL_ERROR "README.md's \"${section}\" has no ```${language} block")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR open "${open} + ${fence}")
  math(EXPR length "${close} + 1 - ${open}")
  string(SUBSTRING "${rest}" ${open} ${length} snippet)
  file(CONFIGURE OUTPUT ${output} CONTENT "${snippet}" @ONLY)
endfunction()

set(ZORDLL_MINIMAL_HOST ${PROJECT_BINARY_DIR}/readme/minimal-host.cpp)
zordll_readme_block("## A minimal host" cpp ${ZORDLL_MINIMAL_HOST})
set(ZORDLL_MINIMAL_C_HOST ${PROJECT_BINARY_DIR}/readme/minimal-host.c)
zordll_readme_block("## A minimal C host" c ${ZORDLL_MINIMAL_C_HOST})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
