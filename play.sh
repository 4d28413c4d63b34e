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
  exec scripts/serve-web build-web/site "$@"
fi
scripts/install-deps
# The build keeps quiet, so that what the program prints (its --help, say) stands alone; its
# output goes to build/play-build.log, shown when it fails.
[ -x build/game/lumora ] ||
  echo "play.sh: building the game in build/ (a first build takes under a minute)" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build -j"$(nproc)" --target game >build/play-build.log 2>&1; then
  tail -n 30 build/play-build.log >&2
  echo "play.sh: the build failed (the end of build/play-build.log is above)" >&2
  exit 1
fi
exec build/game/lumora "$@"
