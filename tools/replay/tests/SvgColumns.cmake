# Draws a session's timeline and checks that its event marks fall into at least COLUMNS
# different pixel columns and that it has BREAKS breaks.
execute_process(COMMAND ${ZORREPLAY} --svg ${WORK}/timeline.svg ${SESSION}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zorreplay failed (${result})")
endif()
file(READ ${WORK}/timeline.svg svg)
string(REGEX MATCHALL "<g><title>[^<]*</title><[a-z]+ [a-z]+=\"[0-9]+" marks "${svg}")
set(columns)
foreach(mark IN LISTS marks)
  string(REGEX REPLACE ".*=\"" "" column "${mark}")
  list(APPEND columns ${column})
endforeach()
list(REMOVE_DUPLICATES columns)
list(LENGTH columns count)
string(REGEX MATCHALL "class=\"break\"" breaks "${svg}")
list(LENGTH breaks break_count)
if(count LESS COLUMNS OR NOT break_count EQUAL BREAKS)
  message(FATAL_ERROR "${WORK}/timeline.svg: the marks fall into ${count} pixel columns "
                      "(${columns}), expected at least ${COLUMNS}; ${break_count} breaks, "
                      "expected ${BREAKS}")
endif()
