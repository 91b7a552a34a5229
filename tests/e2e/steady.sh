#!/usr/bin/env bash
# Runs the whole end-to-end suite RUNS times in a row for each preset, every series at the
# same time, so that each runs while the others load the machine, and counts the runs and
# scenarios that failed. Needs the presets' builds (as scripts/test leaves them). Logs:
# build/e2e-steady/<preset>-<run>.log.
#
#   tests/e2e/steady.sh [RUNS [PRESET...]]     default 10 runs of win32 and win64
set -uo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10}
shift || true
presets=("$@")
[ ${#presets[@]} = 0 ] && presets=(win32 win64)
logs=build/e2e-steady
mkdir -p "$logs"

series() {
    local preset=$1 failed=0
    for run in $(seq 1 "$runs"); do
        if ! ctest --preset "$preset" -R '^e2e\.' >"$logs/$preset-$run.log" 2>&1; then
            failed=$((failed + 1))
            echo "$preset run $run failed: $(grep -oE 'e2e\.[a-z0-9-]+\.[a-z_]+ \(Failed\)' \
                "$logs/$preset-$run.log" | tr '\n' ' ')"
        fi
    done
    echo "$preset: $((runs - failed)) of $runs full runs passed"
    [ "$failed" = 0 ]
}

pids=()
for preset in "${presets[@]}"; do
    series "$preset" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
