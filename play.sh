#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running take and is missing, builds Lumora with its data files and
# tools (all that `cmake --install build` copies) and starts it in a window.
# Extra arguments go to the program (try --help). With --web it builds the web version instead
# and serves it on localhost, printing the address to open (--web --port N picks the port).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then
  shift
  scripts/build-web
  exec scripts/serve-web "$@" build-web/site
fi
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target game
exec build/game/lumora "$@"
