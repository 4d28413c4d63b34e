#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web version's tests. The headless runner compiled to WebAssembly, under Node, must give the
# native runner's status, console, log, screen dumps and audio, byte for byte, for the scripts of
# tests/golden/; then the page plays in headless Chromium (page_test.js), and saves and opens
# recordings (recording_test.js).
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
node "$here/page_test.js" "$native" "$web" || status=1
# Recordings on the page and its pace; one of them made in a real window.
recording=$out/window.rec
made=0
"$here/window_recording.sh" "$native" "$recording" || made=$?
if [ "$made" != 0 ]; then
  [ "$made" = 77 ] || { echo "FAIL  no recording could be made in a window (above)"; status=1; }
  recording=-
fi
node "$here/recording_test.js" "$native" "$web" "$recording" || status=1
exit $status
