#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web version's tests. The headless runner compiled to WebAssembly, under Node, must give the
# native runner's status, console, log, screen dumps and audio, byte for byte, for the scripts of
# tests/golden/; then the page plays in headless Chromium (page_test.js), on a phone, at every
# size of screen, installed and offline (phone_test.js), in the states a new player meets
# (states_test.js: fullscreen, a phone upright, the pointer after a touch), and saves and opens
# recordings (recording_test.js); and its main paths in headless Firefox.
#   tests/web/run.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)

# puppeteer-core as the lock file pins it, installed again only when the lock file changed.
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.lumora-lock.json"; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  cp "$here/package-lock.json" "$here/node_modules/.lumora-lock.json"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
"$here/../golden/run.sh" "$native" "$out/native"
"$here/../golden/run.sh" "$native" "$out/wasm" "$web/node/lumora"
if diff -r "$out/native" "$out/wasm"; then
  echo "ok    the WebAssembly runner under Node gives the native runner's results, byte for byte"
else
  echo "FAIL  the WebAssembly runner under Node differs from the native runner (above)"
  status=1
fi

# The environment the native runner reads: SOUND names where the voice driver is, whatever the
# data folder holds. Node must find it, or not, as native does: a folder without a driver
# (speaker tones though the data has the card's files), and one with it (voices though the data
# has none). The script's dumps land in the folder the runs start in.
mkdir -p "$out/sound/without" "$out/sound/with/DRV" "$out/sound/speaker-data"
cp "$native"/game/CT-VOICE.DRV "$out/sound/with/DRV/"
cp "$native"/game/KENO.DAT "$native"/game/KNODATA?.DAT "$out/sound/speaker-data/"
for case in "without $native/game" "with $out/sound/speaker-data"; do
  read -r folder data <<<"$case"
  for runner in native wasm; do
    program=$native/game/lumora
    [ "$runner" = wasm ] && program=$web/node/lumora
    result=$out/sound/$folder.$runner
    code=0
    (cd "$out/sound" && SOUND=$out/sound/$folder "$program" --headless --data "$data" \
      --clock 4242 --script "$here/../golden/one_pick.txt" --log "$result.log") \
      >"$result.out" 2>&1 || code=$?
    echo "status $code" >>"$result.out"
  done
  if cmp -s "$out/sound/$folder.native.log" "$out/sound/$folder.wasm.log" &&
    cmp -s "$out/sound/$folder.native.out" "$out/sound/$folder.wasm.out"; then
    echo "ok    SOUND naming a folder $folder the voice driver: Node plays as native does"
  else
    echo "FAIL  SOUND naming a folder $folder the voice driver: Node differs from native:"
    diff "$out/sound/$folder.native.out" "$out/sound/$folder.wasm.out" || true
    diff "$out/sound/$folder.native.log" "$out/sound/$folder.wasm.log" | head -n 5 || true
    status=1
  fi
done
# Each case has the other's sound, so that the comparisons above hold something.
if grep -q 'voice start' "$out/sound/without.native.log" ||
  ! grep -q 'voice start' "$out/sound/with.native.log"; then
  echo "FAIL  SOUND did not decide between the speaker and the card in the native runner"
  status=1
fi

node "$here/page_test.js" "$native" "$web" || status=1
node "$here/phone_test.js" "$native" "$web" || status=1
node "$here/states_test.js" "$native" "$web" || status=1
# The page's main paths on a second engine, Firefox over WebDriver BiDi (runCases in page.js
# runs the cases marked for it): the title and a whole game by clicks against the native dumps,
# a game by taps at a phone's size, offline, and opening recordings, with no page error.
LUMORA_BROWSER=firefox node "$here/page_test.js" "$native" "$web" || status=1
LUMORA_BROWSER=firefox node "$here/phone_test.js" "$native" "$web" || status=1
# Recordings on the page and its pace; one of them made in a real window.
recording=$out/window.rec
made=0
"$here/window_recording.sh" "$native" "$recording" || made=$?
if [ "$made" != 0 ]; then
  [ "$made" = 77 ] || { echo "FAIL  no recording could be made in a window (above)"; status=1; }
  recording=-
fi
node "$here/recording_test.js" "$native" "$web" "$recording" || status=1
LUMORA_BROWSER=firefox node "$here/recording_test.js" "$native" "$web" "$recording" || status=1
exit $status
