#!/usr/bin/env bash
# Measures zorreplay on generated sessions: wall time and peak memory for 100000 and
# 1000000 polls, as text, as JSON and with the SVG timeline.
#   tools/replay/bench/run.sh [path/to/zorreplay]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=${1:-$here/../../../build/linux/tools/replay/zorreplay}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() { # label, then the command
    local label=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out"
    read -r seconds kb <"$work/time"
    printf '%-28s %7s s %8s KiB max RSS %10s output lines\n' "$label" "$seconds" "$kb" \
        "$(wc -l <"$work/out")"
}

for polls in 100000 1000000; do
    "$here/make-session.sh" "$polls" >"$work/s.session"
    echo "$polls polls, $(wc -l <"$work/s.session") lines, $(du -h "$work/s.session" | cut -f1)"
    measure "  text" "$tool" "$work/s.session"
    measure "  --json" "$tool" --json "$work/s.session"
    measure "  --svg" "$tool" --svg "$work/s.svg" "$work/s.session"
    echo "  svg: $(du -h "$work/s.svg" | cut -f1)"
done
