#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web version's tests. The headless runner compiled to WebAssembly, under Node, must give the
# native runner's status, console, log, screen dumps and audio, byte for byte, for the scripts of
# tests/golden/, take named pipes and end on a signal as it does; then the page plays in
# headless Chromium (page_test.js), on a phone, at every size of screen, installed and offline
# (phone_test.js), in the states a new player meets (states_test.js: fullscreen, a phone upright,
# the pointer after a touch), through its accessibility tree and its speech (speech_test.js), and
# saves and opens recordings (recording_test.js); and its main paths in headless Firefox.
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
# What the runners write (dumps, logs, captures) gets the mode a new file gets under the umask, as
# natively: not the no permissions at all of Emscripten's own umask.
modes() { (cd "$1" && find . -type f -printf '%p %m\n' | sort); }
if [ "$(modes "$out/native")" = "$(modes "$out/wasm")" ]; then
  echo "ok    the files the runner under Node writes have the modes the native runner's have"
else
  echo "FAIL  the files the runner under Node writes have other modes than the native runner's:"
  diff <(modes "$out/native") <(modes "$out/wasm")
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

# Ctrl+C, SIGTERM, SIGHUP and SIGPIPE end a long captured run under Node as they end the native
# one: status 0, the log's exit line where the capture got to, the capture whole, no temporary
# beside it. A signal it was started with ignored (nohup's SIGHUP) stays ignored: the run goes
# on, capturing, until SIGTERM.
mkdir -p "$out/signals"
printf '0 key 100\n36000000 wait\n' >"$out/signals/long.txt"
# The waits below try every 50 ms for two minutes at most: long enough for a busy machine, and
# each ends as soon as its condition holds.
tries=2400
# capture_passes SIZE: the capture's temporary holds more than SIZE bytes (a condition to wait for).
capture_passes() { [ -n "$(find "$out/signals" -name 'a.wav.*' -size +"$1"c)" ]; }
for case in INT TERM HUP PIPE "TERM HUP"; do
  read -r signal ignored <<<"$case"
  what="SIG$signal${ignored:+ with SIG$ignored ignored}"
  rm -f "$out/signals"/a.wav* "$out/signals/log.txt"
  # Job control: what runs in the background keeps SIGINT. Says the status, and "on" when the
  # run went on after the signal it was started with ignored.
  read -r code went_on < <(
    set -m
    cd "$out/signals"
    (
      if [ -n "$ignored" ]; then trap '' "$ignored"; fi
      exec "$web/node/lumora" --headless --data "$native/game" --script long.txt --log log.txt \
        --audio a.wav >out.txt 2>err.txt
    ) &
    pid=$!
    for _ in $(seq "$tries"); do capture_passes 1000000 && break; sleep 0.05; done
    went_on=-
    if [ -n "$ignored" ]; then
      kill -s "$ignored" "$pid"
      size=$(stat -c %s a.wav.* 2>/dev/null || echo 0)
      went_on=no
      for _ in $(seq "$tries"); do capture_passes $((size + 1000000)) && went_on=on && break; sleep 0.05; done
    fi
    kill -s "$signal" "$pid" 2>/dev/null
    ended=0
    wait "$pid" || ended=$?
    echo "$ended $went_on"
  )
  log=$(tail -n 1 "$out/signals/log.txt" 2>/dev/null || true)
  size=$(stat -c %s "$out/signals/a.wav" 2>/dev/null || echo 0)
  data=$( (od -An -tu4 -j40 -N4 "$out/signals/a.wav" 2>/dev/null || true) | tr -d ' ')
  # 16-bit mono at 48000 Hz: the capture lasts as long as the log says the run did, and more
  # than the megabyte waited for.
  if [ "$code" = 0 ] && [ ! -s "$out/signals/err.txt" ] && [ "$size" -gt 1000044 ] &&
    [ "${data:-0}" -eq $((size - 44)) ] && [ "$log" = "$((data / 96)) exit 0" ] &&
    [ -z "$(ls "$out/signals"/a.wav.* 2>/dev/null)" ] && [ "$went_on" != no ]; then
    echo "ok    $what ends a run under Node as it ends a native one"
  else
    echo "FAIL  $what under Node: status $code, went on after the ignored one: $went_on, the log" \
      "ends with '$log', a capture of $size bytes saying $data, files: $(ls "$out/signals" | tr "\n" " ");" \
      "$(cat "$out/signals/err.txt")"
    status=1
  fi
done

# A script from a named pipe and a log into one: read and written as streams under Node as
# natively (not at a position, which a pipe refuses).
for runner in native wasm; do
  program=$native/game/lumora
  [ "$runner" = wasm ] && program=$web/node/lumora
  rm -f "$out/signals/in" "$out/signals/out"
  mkfifo "$out/signals/in" "$out/signals/out"
  cp "$here/../golden/one_pick.txt" "$out/signals/in" &
  writer=$!
  cat "$out/signals/out" >"$out/signals/piped.$runner.log" &
  reader=$!
  code=0
  # Run in the test's own folder: the script's dumps land where the run starts.
  (cd "$out/signals" && exec "$program" --headless --data "$native/game" --clock 4242 \
    --script "$out/signals/in" --log "$out/signals/out") >"$out/signals/piped.$runner.out" 2>&1 ||
    code=$?
  # A runner that did not open a pipe left its other end waiting: opened and closed here (read
  # and write: that never waits), it goes.
  exec 4<>"$out/signals/in" 5<>"$out/signals/out"
  exec 4<&- 5>&-
  wait "$writer" "$reader" || true
  echo "status $code" >>"$out/signals/piped.$runner.out"
done
if cmp -s "$out/signals/piped.native.log" "$out/signals/piped.wasm.log" &&
  cmp -s "$out/signals/piped.native.out" "$out/signals/piped.wasm.out" &&
  [ -s "$out/signals/piped.native.log" ]; then
  echo "ok    a script from a named pipe and a log into one: Node runs as native does"
else
  echo "FAIL  a script from a named pipe and a log into one: Node differs from native:"
  diff "$out/signals/piped.native.out" "$out/signals/piped.wasm.out" || true
  status=1
fi

# While it waits for its script from a pipe, whose writer never writes, a signal ends it before
# anything is written: by the signal itself, Node being unable to take a thread out of a read.
mkfifo "$out/signals/pipe"
rm -f "$out/signals/log.txt"
(cd "$out/signals" && exec "$web/node/lumora" --headless --data "$native/game" --script pipe \
  --log log.txt >out.txt 2>err.txt) &
pid=$!
exec 3>"$out/signals/pipe"  # waits for the runner to open it
kill -TERM "$pid"
for _ in $(seq "$tries"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "FAIL  SIGTERM did not end the runner under Node waiting for its script from a pipe"
  status=1
fi
code=0
wait "$pid" || code=$?
exec 3>&-
if [ "$code" = 143 ] && [ ! -e "$out/signals/log.txt" ]; then
  echo "ok    SIGTERM ends the runner under Node waiting for its script from a pipe, writing nothing"
else
  echo "FAIL  SIGTERM while the runner under Node waits for its script from a pipe: status $code," \
    "files: $(ls "$out/signals" | tr "\n" " ")"
  status=1
fi

node "$here/page_test.js" "$native" "$web" || status=1
node "$here/phone_test.js" "$native" "$web" || status=1
# The page through its accessibility tree, played by keys, and its speech.
node "$here/speech_test.js" "$native" "$web" || status=1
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
