#!/usr/bin/env bash
# Build cost: the wall time of a clean RelWithDebInfo build of the game alone (--target lumora,
# which draws and synthesises its data files too) and of everything, median of RUNS clean builds
# each, then the size of every program the build makes.
# Usage: bench/build/build_time.sh [SOURCE_DIR] [RUNS] [JOBS]   (defaults: this tree, 3, 8)
set -eu
src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
runs=${2:-3}
jobs=${3:-8}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Seconds of one clean build of `$@` (cmake --build arguments).
clean_build() {
    rm -rf "$tmp/build"
    cmake -S "$src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    local start end
    start=$(date +%s.%N)
    cmake --build "$tmp/build" -j"$jobs" "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$start $end" | awk '{printf "%.1f\n", $2 - $1}'
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

game=() all=()
for _ in $(seq "$runs"); do
    game+=("$(clean_build --target lumora)")
    all+=("$(clean_build)")
done
echo "game only (--target lumora): median $(printf '%s\n' "${game[@]}" | median) s (of ${game[*]})"
echo "everything:                  median $(printf '%s\n' "${all[@]}" | median) s (of ${all[*]})"
for exe in game/lumora tools/art/lumora-art tools/pictures/lumora-pictures tools/voc/lumora-voc \
    tools/voices/lumora-voices; do
    printf '%10d %s\n' "$(stat -c %s "$tmp/build/$exe")" "$exe"
done
