# Installs the module from BUILD_DIR into WORK_DIR, builds the consumer project against the
# installed package and runs it. Optional: CONSUMER_DIR (another consumer project),
# CONSUMER_OPTIONS (more configure options), RUNNER (the command that runs the consumer, for
# example under Wine), the last two with "|" between their words, CONSUMER_SUFFIX (".exe")
# and OTHER_ABI_OPTIONS (configure options, "|" between them, that build the consumer in the
# other C++ ABI, which the package must refuse).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
  message(STATUS "${out}")
endfunction()

if(NOT CONSUMER_DIR)
  set(CONSUMER_DIR ${CMAKE_CURRENT_LIST_DIR})
endif()
string(REPLACE "|" ";" consumer_options "${CONSUMER_OPTIONS}")
string(REPLACE "|" ";" runner "${RUNNER}")

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${consumer_options})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${runner} ${WORK_DIR}/build/consumer${CONSUMER_SUFFIX})

# A host asking for another major version must not get this one.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build2
                -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix -DZORDLL_WANTED_VERSION=2.0
                ${consumer_options}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "ZORDll")
  message(FATAL_ERROR "find_package(ZORDll 2.0) accepted version 1:\n${errors}")
endif()

# A host compiled for the other C++ ABI must not get this package.
if(OTHER_ABI_OPTIONS)
  string(REPLACE "|" ";" other_abi_options "${OTHER_ABI_OPTIONS}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build3
                  -DZORDll_DIR=${WORK_DIR}/prefix/lib/cmake/ZORDll ${other_abi_options}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(result EQUAL 0 OR NOT errors MATCHES "built for [a-z]+ C\\+\\+ hosts")
    message(FATAL_ERROR "a host of the other C++ ABI accepted the package:\n${errors}")
  endif()
endif()
