#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up and memory: the time from starting lumora to its title picture visible in a real window
# under Xvfb (median of 9 starts), and the peak resident memory in the window and headless.
# Usage: bench/startup/startup.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
lumora=$build/game/lumora
. "$here/../../tests/window/xvfb.sh"
require_x_tools
tmp=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

times=()
for _ in $(seq 9); do
    times+=("$("$build/bench/startup/title_visible" "$lumora")")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 5p)
echo "title visible after: median ${median} ms (of ${times[*]})"

# Peak memory (VmHWM) of a whole game: in the window (the game on its title screen, then quit by
# closing) and headless (10 picks, maximum bet, PLAY, to the end of the pause).
"$lumora" >/dev/null 2>&1 &
pid=$!
sleep 2
echo "window, title screen: $(grep VmHWM "/proc/$pid/status" | awk '{print $2, $3}') peak resident," \
    "$(grep Threads "/proc/$pid/status" | awk '{print $2}') threads"
kill "$pid"
wait "$pid" 2>/dev/null || true

{
    echo "0 key 13"
    t=1000
    for n in 1 2 3 4 5 6 7 8 9 10; do
        x=$(( (n - 1) % 10 * 44 + 30 )); echo "$t click $x 30"; t=$((t + 1000))
    done
    echo "$t click 228 450"; t=$((t + 1000))
    echo "$t click 28 450"; t=$((t + 20000))
    echo "$t wait"
} >"$tmp/game.txt"
/usr/bin/time -f '%M' -o "$tmp/rss" "$lumora" --headless --script "$tmp/game.txt" >/dev/null 2>&1 || true
echo "headless, a whole game: $(tail -n 1 "$tmp/rss") kB peak resident"
