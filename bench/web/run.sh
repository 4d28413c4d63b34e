#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web version's benchmarks: the size of the static folder, raw and gzipped (the service
# worker, manifest and icons included); page load to the title screen and the tab's CPU while
# idle, in headless Chromium, and the load on a first visit and from the service worker's cache;
# the CPU of all of Chromium while the board waits, the audio output resting and running, and
# the page's tone lengths and pace under load (audio_bench.js); a key to its phrase in the live
# region and the tab's CPU, Speech off and on (speech_bench.js); a whole headless game under Node
# against the native runner (median of RUNS runs each).
#   bench/web/run.sh NATIVE_BUILD WEB_BUILD [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
runs=${3:-9}

raw=0 packed=0
for f in "$web"/site/*; do
  raw=$((raw + $(stat -c %s "$f")))
  packed=$((packed + $(gzip -9 -c "$f" | wc -c)))
done
echo "static folder build-web/site: $raw bytes raw, $packed bytes gzipped (gzip -9, file by file)"

node "$here/page_bench.js" "$web"
node "$here/load_bench.js" "$web" "$runs"
# Chromium's CPU while the board waits, the audio output resting and running; tone lengths and
# the draw's pace under load, against native replays of the page's recordings.
node "$here/audio_bench.js" "$native" "$web"
# A key to its phrase in the live region, and the tab's idle CPU, with the Speech button off and on.
node "$here/speech_bench.js" "$web"

# One whole game (ten picks, five coins, two draws) with the sound card, audio rendered.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$native"/game/KENO.DAT "$native"/game/KNODATA?.DAT "$native"/game/CT-VOICE.DRV "$work"/
script=$here/../../tests/golden/ten_picks.txt
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    (cd "$work" && "$@" --headless --data . --script "$script" --clock 4242 --audio a.wav \
      >/dev/null 2>&1 || true)
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}
n=$(median_ms "$native/game/lumora")
w=$(median_ms "$web/node/lumora")
echo "whole headless game: native $n ms, WebAssembly under Node $w ms (median of $runs), ratio" \
  "$(awk -v a="$w" -v b="$n" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')"
