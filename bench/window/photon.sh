#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Input to photon and the CPU of a moving pointer in the game's real window under Xvfb: the
# delay from a click on a number to its new colour in the window's pixels (read from the X
# server), CLICKS clicks with the pointer still and as many with it moving; then the share of
# one core the game takes while the pointer moves for 10 s (user + system time, all threads).
# The display refreshes at 60 Hz: a refresh period is 16.7 ms. STRESS=N runs `stress-ng --cpu N`
# all the while, for the figures under load; SDL_RENDER_DRIVER=opengl measures the renderer's path;
# GAP=MS spaces the clicks otherwise (window_photon --gap).
# Usage: [STRESS=N] bench/window/photon.sh [BUILD_DIR] [CLICKS]   (default: build, 200)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
clicks=${2:-200}
. "$here/../../tests/window/xvfb.sh"
require_x_tools xdotool
[ -x "$build/bench/window/window_photon" ] ||
    { echo "no $build/bench/window/window_photon: build it with the XTest headers (libxtst-dev)"; exit 1; }

if [ -n "${STRESS:-}" ] && ! command -v stress-ng >/dev/null; then
    echo "no stress-ng: scripts/install-deps --tests installs it"
    exit 1
fi

tmp=$(mktemp -d)
pid= stress_pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null
      kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"

SDL_AUDIODRIVER=dummy "$build/game/lumora" --data "$build/game" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 20 xdotool search --onlyvisible --name '^Lumora$' >/dev/null ||
    { echo "no Lumora window appeared; the program said:"; cat "$tmp/err"; exit 1; }
window=$(xdotool search --onlyvisible --name '^Lumora$' | head -n 1)
xdotool mousemove --window "$window" 10 10
sleep 1
xdotool key space  # past the title
sleep 1

if [ -n "${STRESS:-}" ]; then
    stress-ng --cpu "$STRESS" --quiet &
    stress_pid=$!
    sleep 2
    echo "under stress-ng --cpu $STRESS, load average $(cut -d' ' -f1-3 /proc/loadavg)"
fi
gap=(--gap "${GAP:-550}")
"$build/bench/window/window_photon" "${gap[@]}" "$clicks"
"$build/bench/window/window_photon" --moving "${gap[@]}" "$clicks"
[ -n "${STRESS:-}" ] && echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"

cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
before=$(cpu_ticks)
start=$(date +%s.%N)
"$build/bench/window/window_photon" --move-only 10
after=$(cpu_ticks)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" 'BEGIN {
    printf "pointer moving a step a millisecond: %.2f s of CPU in %.1f s: %.1f%% of one core\n", t / hz, e - s, 100 * t / hz / (e - s)
}'
