# A short run of one fuzzer that is the same every time: a fixed start value and number of
# runs, from the corpus in the repository, new inputs kept in a fresh directory of the build
# tree so that the repository's corpus is left as it is. An input that takes longer than
# TIMEOUT seconds fails the run: the slowest an input of either fuzzer may be is a replay of
# the most polls the replay fuzzer takes, under a second here, so the limit leaves room for
# a loaded machine and still stops on a cost that grows with the time a session spans.
#   cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=... -DTIMEOUT=... -P RunFuzz.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=4096 -timeout=${TIMEOUT}
                        -print_final_stats=1 -artifact_prefix=${WORK}- ${WORK} ${CORPUS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input is ${WORK}-crash-* (or -timeout-*)")
endif()
