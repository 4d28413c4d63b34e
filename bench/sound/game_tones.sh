#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays a whole game headless in speaker mode with --audio and measures every tone against the
# event log.   game_tones.sh BUILD_DIR
set -e
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build"/game/KENO.DAT "$build"/game/KNODATA*.DAT "$dir"/
# Title, ten picks on the top row, five coins, PLAY, then quit after the draw.
{
  echo "100 key 32"
  t=1000
  for x in 30 90 150 210 270 330 390 450 510 570; do echo "$t click $x 30"; t=$((t + 1000)); done
  for i in 1 2 3 4 5; do echo "$t click 128 450"; t=$((t + 1000)); done
  echo "$t click 28 450"
  echo "$((t + 30000)) click 428 450"
} > "$dir/script"
"$build"/game/lumora --headless --data "$dir" --script "$dir/script" --log "$dir/events.log" --audio "$dir/game.wav" > /dev/null || true
"$build"/bench/sound/sound_tone_timing "$dir/events.log" "$dir/game.wav"
