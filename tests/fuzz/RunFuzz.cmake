# A short run of one fuzzer that is the same every time: a fixed start value and number of
# runs, from the corpus in the repository, new inputs kept in a fresh directory of the build
# tree so that the repository's corpus is left as it is.
#   cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=... -P RunFuzz.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=4096 -timeout=20
                        -print_final_stats=1 -artifact_prefix=${WORK}- ${WORK} ${CORPUS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input is ${WORK}-crash-* (or -timeout-*)")
endif()
