#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory and time of the real program over the largest recording and script it reads: 64 MiB
# of pointer moves (past the title first), replayed headless and run as a script. Prints the
# median wall time of RUNS runs (default 3), the largest peak resident size (/usr/bin/time's
# maximum RSS) and the status. The made-up end line makes the replay go differently at its end
# (status 6), after it has played every line.
#   bench/files/recording.sh BUILD [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
lumora=$build/game/lumora
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Just under 64 MiB: the head, a key, moves a millisecond apart over the whole screen, the end.
limit=$((64 << 20))
awk -v limit="$limit" 'BEGIN {
    head = "# lumora recording 1\n# clock 1000.000 zone 0\n0 key 13 # screen 0000000000000000\n"
    printf "%s", head; size = length(head)
    for (i = 0; ; ++i) {
        line = sprintf("%d move %d %d\n", 1000 + i, i % 640, int(i / 640) % 480)
        if (size + length(line) + 64 > limit) break
        printf "%s", line; size += length(line)
    }
    printf "# end %d status 0 screen 0000000000000000\n", 1000 + i
}' >"$tmp/moves.rec"
grep -v '^#' "$tmp/moves.rec" | sed 's/ #.*//' >"$tmp/moves.txt"

# measure ARGS...: median seconds, peak kB, status of RUNS runs of lumora --headless ARGS
measure() {
    local times=() peak=0 status
    for _ in $(seq "$runs"); do
        status=0
        /usr/bin/time -f '%e %M' -o "$tmp/time" "$lumora" --headless --data "$build/game" "$@" \
            >/dev/null 2>&1 || status=$?
        read -r seconds kb < <(tail -n 1 "$tmp/time")
        times+=("$seconds")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    printf '%8s s  %7d MB peak resident  status %s\n' "$median" $((peak / 1024)) "$status"
}

lines=$(grep -c move "$tmp/moves.rec")
printf '%-44s %s\n' "--replay, $(($(stat -c %s "$tmp/moves.rec") >> 20)) MiB, $lines moves" \
    "$(measure --replay "$tmp/moves.rec")"
printf '%-44s %s\n' "--script, $(($(stat -c %s "$tmp/moves.txt") >> 20)) MiB, $lines moves" \
    "$(measure --script "$tmp/moves.txt")"
