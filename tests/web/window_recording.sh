#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A recording made in a real window (under Xvfb, played with xdotool) for the page to replay: the
# title, two picks, a coin, PLAY, the draw, and the quit button.
#   tests/web/window_recording.sh NATIVE_BUILD OUT.rec
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
lumora=$(cd "$1" && pwd)/game/lumora
out=$2
# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$here/../window/xvfb.sh"
require_x_tools xdotool
start_window_test
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/disk.raw

"$lumora" --data "$(dirname "$lumora")" --record "$tmp/game.rec" >"$tmp/out" 2>"$tmp/err" &
program_pid=$!
await_window 20 || { echo "the game's window did not appear: $(cat "$tmp/err")"; exit 1; }
recorded_move() { grep -q ' move ' "$tmp/game.rec"; }
wait_for 20 recorded_move || { echo "the game took no input: $(cat "$tmp/err")"; exit 1; }
xdotool key Return
sleep 0.5
click 116 27; click 292 27
sleep 0.3
click 128 450
sleep 0.3
click 28 450
sleep 15
click 428 450
await_exit 30
[ "$status" = 0 ] || { echo "the game ended with status $status: $(cat "$tmp/err")"; exit 1; }
cp "$tmp/game.rec" "$out"
