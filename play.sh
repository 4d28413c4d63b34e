#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running take and is missing, builds Lumora with its data files and
# tools (all that `cmake --install build` copies) and starts it in a window.
# Extra arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target game
exec build/game/lumora "$@"
