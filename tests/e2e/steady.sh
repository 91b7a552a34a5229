#!/usr/bin/env bash
# Runs the whole end-to-end suite RUNS times in a row for each bitness, the 32-bit and the
# 64-bit series at the same time, so that each runs while the other loads the machine, and
# counts the runs and scenarios that failed. Needs build/win32 and build/win64 built (as
# scripts/test leaves them). Logs: build/e2e-steady/<preset>-<run>.log.
#
#   tests/e2e/steady.sh [RUNS]     default 10
set -uo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10}
logs=build/e2e-steady
mkdir -p "$logs"

series() {
    local preset=$1 failed=0
    for run in $(seq 1 "$runs"); do
        if ! ctest --preset "$preset" -R '^e2e\.' >"$logs/$preset-$run.log" 2>&1; then
            failed=$((failed + 1))
            echo "$preset run $run failed: $(grep -oE 'e2e\.win[0-9]+\.[a-z_]+ \(Failed\)' \
                "$logs/$preset-$run.log" | tr '\n' ' ')"
        fi
    done
    echo "$preset: $((runs - failed)) of $runs full runs passed"
    [ "$failed" = 0 ]
}

series win32 &
first=$!
series win64
second=$?
wait "$first" && [ "$second" = 0 ]
