#!/usr/bin/env bash
# Checks what scripts/demo hands zorreplay for a table of command lines.
#   demo-arguments-test.sh scripts/lib/demo-args.sh
set -u
source "$1"
failures=0
# check "ARGUMENTS" "EXPECTED": both as words joined by single spaces.
check() {
    local actual
    # shellcheck disable=SC2086
    actual=$(demo_arguments TOUR $1 | paste -sd ' ')
    if [ "$actual" != "$2" ]; then
        echo "scripts/demo $1: gave zorreplay '$actual', expected '$2'" >&2
        failures=$((failures + 1))
    fi
}
check "" "TOUR"
check "my.session" "my.session"
check "--json my.session" "--json my.session"
check "my.session --precision 3" "my.session --precision 3"
check "--precision 3" "--precision 3 TOUR"
check "--precision=3 --double-click 200" "--precision=3 --double-click 200 TOUR"
check "--svg out.svg" "--svg out.svg TOUR"
check "--svg out.svg mine.session" "--svg out.svg mine.session"
check "--precision" "--precision"
check "-- --odd.session" "-- --odd.session"
check "--help" "--help TOUR"
check "- " "-"
exit $((failures > 0))
