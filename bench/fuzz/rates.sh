#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Executions per second of every fuzz target over SECONDS (default 60), from a fresh copy of the
# seeds the fuzz tests use, and the time of the slowest unit of the corpus it grew (each unit run
# once more on its own). Runs JOBS targets at a time (default 3).
#   bench/fuzz/rates.sh BUILD-FUZZ [SECONDS]
set -euo pipefail
build=$(realpath "$1") seconds=${2:-60} jobs=${JOBS:-3}
src=$(cd "$(dirname "$0")/../.." && pwd)
game=$(sed -n 's/^LUMORA_GAME_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$game" ] || game=$build/game
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# target, seeds, options
targets=(
    "fuzz/sound/fuzz_voc|$game/KNODATA1.DAT $game/KNODATA4.DAT|-max_len=70000"
    "fuzz/sound/fuzz_voc_walk|$game/KNODATA1.DAT $game/KNODATA4.DAT|-max_len=70000"
    "fuzz/art/fuzz_image_block||-max_len=30000"
    "fuzz/art/fuzz_keno_dat_check|$game/KENO.DAT|-max_len=120000"
    "fuzz/host/fuzz_recording|$src/fuzz/host/seed.rec $src/docs/shots.txt|-max_len=4096 -dict=$src/fuzz/host/recording.dict"
    "fuzz/host/fuzz_script|$src/fuzz/host/seed.rec $src/docs/shots.txt|-max_len=4096 -dict=$src/fuzz/host/recording.dict"
)

measure() {  # TARGET SEEDS OPTIONS
    local name corpus
    name=$(basename "$1")
    corpus=$tmp/$name
    mkdir -p "$corpus"
    # shellcheck disable=SC2086
    [ -z "$2" ] || cp $2 "$corpus/"
    # shellcheck disable=SC2086
    ASAN_OPTIONS=detect_leaks=0 "$build/$1" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 $3 "$corpus" >"$tmp/$name.log" 2>&1 || true
    local runs slowest
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$tmp/$name.log")
    slowest=$(find "$corpus" -type f -print0 | xargs -0 -n 200 env ASAN_OPTIONS=detect_leaks=0 \
        "$build/$1" 2>&1 | sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' | sort -n | tail -1)
    printf '%-22s %10s execs/s  %6s units  slowest unit %s ms\n' "$name" \
        "$((runs / seconds))" "$(find "$corpus" -type f | wc -l)" "${slowest:-?}"
}

for t in "${targets[@]}"; do
    IFS='|' read -r target seeds options <<<"$t"
    measure "$target" "$seeds" "$options" >"$tmp/$(basename "$target").line" &
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait
for t in "${targets[@]}"; do cat "$tmp/$(basename "${t%%|*}").line"; done
