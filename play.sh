#!/usr/bin/env bash
# Installs what is missing, builds Lumora and starts it in a window.
# Extra arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lumora
exec build/game/lumora "$@"
