#!/bin/sh
# The loudness of every cue of a whole game, played headless with --audio once with the sound
# card and once on the speaker alone: ten picks, an eleventh press (the board-full beep), a
# number given back and picked again, five coins, a draw with a win, then quit.
#   loudness.sh BUILD_DIR [LUMORA]   (LUMORA: the program to measure, default BUILD/game/lumora)
set -e
build=${1:-build}
lumora=${2:-$build/game/lumora}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
  echo "100 key 13"
  t=1000
  for x in 30 75 116 164 207 249 293 336 381 425; do echo "$t click $x 30"; t=$((t + 600)); done
  echo "$t click 29 69"
  echo "$((t + 600)) click 425 30"
  echo "$((t + 1200)) click 425 30"
  echo "$((t + 1800)) click 228 450"
  echo "$((t + 2600)) click 28 450"
  echo "$((t + 30000)) click 428 450"
} > "$dir/script"
for mode in card speaker; do
  mkdir "$dir/$mode"
  cp "$build"/game/KENO.DAT "$dir/$mode"/
  if [ "$mode" = card ]; then cp "$build"/game/KNODATA?.DAT "$build"/game/CT-VOICE.DRV "$dir/$mode"/; fi
  # The clock picks a draw in which four of the ten picks are caught.
  "$lumora" --headless --data "$dir/$mode" --script "$dir/script" --clock 12 --log "$dir/$mode/events.log" \
    --audio "$dir/$mode/game.wav" > /dev/null || true
  echo "== $mode"
  "$build"/bench/sound/sound_cue_loudness "$dir/$mode/events.log" "$dir/$mode/game.wav" "$build/game"
done
