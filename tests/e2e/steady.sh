#!/usr/bin/env bash
# Runs the whole end-to-end suite RUNS times in a row for each preset, every series at the
# same time, so that each runs while the others load the machine, and counts the runs and
# scenarios that failed. Needs the presets' builds (as scripts/test leaves them). Logs:
# build/e2e-steady/<preset>-<run>.log.
#
# With --long, runs instead the long live run of the message-fed mode for each preset, all at
# the same time: MINUTES of random input in all, shared by the live_run_* scenarios (polls 16,
# 50 and 250 ms apart, the extra buttons asked for or not), each recorded and compared poll by
# poll live, replayed by zorreplay and run through the model of the mode by zorfeedmodel
# (tests/e2e/live_run.py). Needs those two from the linux preset's build besides. Each preset
# draws its input from start values of its own, from ZORDLL_E2E_START (default: from the
# clock) up. Logs: build/e2e-steady/long-<preset>.log, and each scenario's recording, figures
# and differences in build/<preset>/tests/e2e/logs/win<bits>-live_run_*/.
#
#   tests/e2e/steady.sh [RUNS [PRESET...]]        default 10 runs of win32 and win64
#   tests/e2e/steady.sh --long MINUTES [PRESET...]
set -uo pipefail
cd "$(dirname "$0")/../.."
# No compiled Python beside the driver.
export PYTHONDONTWRITEBYTECODE=1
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

# The long scenarios of one preset, through the driver command its build wrote.
long_series() {
    local preset=$1 start=$2 log=$logs/long-$1.log command
    if ! mapfile -t command <"build/$preset/tests/e2e/driver-command"; then
        echo "$preset: no build/$preset/tests/e2e/driver-command: configure the preset first"
        return 1
    fi
    "${command[@]}" --minutes "$minutes" --start "$start" long >"$log" 2>&1
    local status=$?
    echo "$preset: $(grep -E '^live runs:' "$log" || echo 'no live run compared') (log: $log)"
    grep -E '^FAIL' "$log"
    return "$status"
}

pids=()
if [ "${1:-}" = --long ]; then
    minutes=${2:?steady.sh --long MINUTES [PRESET...]}
    shift 2
    presets=("$@")
    [ ${#presets[@]} = 0 ] && presets=(win32 win64)
    for tool in build/linux/tools/replay/zorreplay build/linux/tests/feedmodel/zorfeedmodel; do
        [ -x "$tool" ] || { echo "$tool is missing: build the linux preset first"; exit 1; }
    done
    start=${ZORDLL_E2E_START:-$(($(date +%s) % 1000000))}
    echo "long live runs: $minutes minutes of input for each of ${presets[*]}, start value $start"
    for index in "${!presets[@]}"; do
        long_series "${presets[$index]}" $((start + 100 * index)) &
        pids+=($!)
    done
else
    runs=${1:-10}
    shift || true
    presets=("$@")
    [ ${#presets[@]} = 0 ] && presets=(win32 win64)
    for preset in "${presets[@]}"; do
        series "$preset" &
        pids+=($!)
    done
fi
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
