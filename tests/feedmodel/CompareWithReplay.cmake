# Runs a session through zorreplay and through zorfeedmodel with the same options and fails
# unless both print the same events; zorreplay's key changes, which the model does not know,
# are left out.
#   MODEL, ZORREPLAY  the two programs
#   ARGS              their options, separated by |
#   SESSION           the session file
#   WORK              a directory for both outputs, kept for inspection
string(REPLACE "|" ";" args "${ARGS}")
list(REMOVE_ITEM args "")
file(MAKE_DIRECTORY ${WORK})
foreach(tool IN ITEMS ZORREPLAY MODEL)
  execute_process(COMMAND ${${tool}} ${args} ${SESSION}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${tool}} ${args} ${SESSION} failed (${status}): ${err}")
  endif()
  string(REGEX REPLACE "[^\n]*\"event\":\"key (down|up)\"[^\n]*\n" "" out "${out}")
  string(REGEX REPLACE "[^\n]* key (down|up) [^\n]*\n" "" out "${out}")
  set(${tool}_out "${out}")
  file(WRITE ${WORK}/${tool}.out "${out}")
endforeach()
if(ZORREPLAY_out STREQUAL "")
  message(FATAL_ERROR "zorreplay gave no event for ${SESSION}: nothing compared")
endif()
if(NOT MODEL_out STREQUAL ZORREPLAY_out)
  execute_process(COMMAND diff -u ${WORK}/ZORREPLAY.out ${WORK}/MODEL.out OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "the model's events differ from zorreplay's (- zorreplay, + model):\n${diff}")
endif()
