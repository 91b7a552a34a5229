# Draws the tour's timeline and checks it against the picture the README shows.
execute_process(COMMAND ${ZORREPLAY} --svg ${WORK}/tour.svg ${SESSION}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zorreplay failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/tour.svg ${PICTURE}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${PICTURE} is out of date; regenerate it with\n"
                      "  zorreplay --svg docs/tour.svg examples/tour.session")
endif()
