#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CPU a program's idle main loop takes in a real window under Xvfb: user + system time of the
# process (all its threads) over 10 s, as a share of one core. The goal is at most 1%.
# Usage: bench/window/idle_cpu.sh [BUILD_DIR] [-- COMMAND ARGS...]
#   default command: the window tests' probe (BUILD_DIR/tests/window/window_probe);
#   e.g. the game on its title screen: bench/window/idle_cpu.sh build -- build/game/lumora
# IDLE_KEYS: keys to type (xdotool names) once the window is up, e.g. IDLE_KEYS=space to get past
# the game's title to its playing screen; IDLE_SECONDS: how long to measure (default 10).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=build
if [ $# -gt 0 ] && [ "$1" != -- ]; then build=$1; shift; fi
[ $# -gt 0 ] && [ "$1" = -- ] && shift
if [ $# -gt 0 ]; then command=("$@"); else command=("$build/tests/window/window_probe"); fi
seconds=${IDLE_SECONDS:-10}

. "$here/../../tests/window/xvfb.sh"
require_x_tools xdotool
set -m

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "${command[@]}" >"$tmp/out" 2>"$tmp/err" &
pid=$!
for _ in $(seq 100); do
    xdotool search --name '^Lumora$' >/dev/null 2>&1 && break
    sleep 0.1
done
if ! xdotool search --name '^Lumora$' >/dev/null 2>&1; then
    echo "no Lumora window appeared; the program said:"
    cat "$tmp/err"
    exit 1
fi
sleep 2  # start-up done, the screen shown
if [ -n "${IDLE_KEYS:-}" ]; then
    xdotool mousemove --window "$(xdotool search --name '^Lumora$' | head -n 1)" 10 10
    # shellcheck disable=SC2086  # one key name a word
    xdotool key --delay 100 $IDLE_KEYS
    sleep 2
fi

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks, all threads.
cpu_ticks() {
    sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}
before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks)
end=$(date +%s.%N)
ticks=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" -v cmd="${command[*]}" 'BEGIN {
    printf "%s: %.2f s of CPU in %.1f s idle: %.2f%% of one core\n", cmd, t / hz, e - s, 100 * t / hz / (e - s)
}'
