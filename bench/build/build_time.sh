#!/usr/bin/env bash
# Build cost: the wall time of a clean RelWithDebInfo build of the game alone (--target lumora,
# which draws and synthesises its data files too) and of everything, median of RUNS clean builds
# each, then the size of every program the build makes. Given several source trees (two commits
# to compare), it takes turns between them, so that a busy machine weighs on all alike.
# Usage: bench/build/build_time.sh [-n RUNS] [-j JOBS] [SOURCE_DIR...]
#   defaults: 3 runs, 8 jobs, this tree
set -eu
runs=3 jobs=8
while getopts n:j: opt; do
    case $opt in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *)
        echo "usage: build_time.sh [-n RUNS] [-j JOBS] [SOURCE_DIR...]" >&2
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- "$(dirname "$0")/../.."
srcs=()
for s in "$@"; do srcs+=("$(cd "$s" && pwd)"); done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Seconds of one clean build of tree number $1 with the cmake --build arguments that follow.
clean_build() {
    local i=$1 build=$tmp/build$1 start end
    shift
    rm -rf "$build"
    cmake -S "${srcs[$i]}" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    start=$(date +%s.%N)
    cmake --build "$build" -j"$jobs" "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$start $end" | awk '{printf "%.1f\n", $2 - $1}' >>"$tmp/times$i-$what"
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for _ in $(seq "$runs"); do
    for i in "${!srcs[@]}"; do what=game clean_build "$i" --target lumora; done
    for i in "${!srcs[@]}"; do what=all clean_build "$i"; done
done
for i in "${!srcs[@]}"; do
    echo "${srcs[$i]}:"
    echo "  game only (--target lumora): median $(median "$tmp/times$i-game") s" \
        "(of $(tr '\n' ' ' <"$tmp/times$i-game"))"
    echo "  everything:                  median $(median "$tmp/times$i-all") s" \
        "(of $(tr '\n' ' ' <"$tmp/times$i-all"))"
    for exe in game/lumora tools/art/lumora-art tools/pictures/lumora-pictures \
        tools/voc/lumora-voc tools/voices/lumora-voices; do
        printf '  %10d %s\n' "$(stat -c %s "$tmp/build$i/$exe")" "$exe"
    done
done
