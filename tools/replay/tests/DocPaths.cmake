# Checks that a document names the replay tool where scripts/demo builds it.
#   DOC   the document
#   TOOL  the tool's path inside a build directory, e.g. tools/replay/zorreplay
file(READ ${DOC} text)
string(REGEX MATCHALL "build/[A-Za-z0-9_-]+/[A-Za-z0-9_./-]*zorreplay" paths "${text}")
if(NOT paths)
  message(FATAL_ERROR "${DOC} names no path of zorreplay")
endif()
foreach(path IN LISTS paths)
  if(NOT path STREQUAL "build/demo/${TOOL}")
    message(FATAL_ERROR "${DOC} names ${path}: after scripts/demo the tool is build/demo/${TOOL}")
  endif()
endforeach()
