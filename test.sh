#!/usr/bin/env bash
# Installs what is missing, builds Lumora with its tests and runs every test: unit tests, whole
# games through the headless runner, the SDL back end in a real X window under Xvfb, and short
# fuzzing runs of the file readers (with clang's libFuzzer).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF -DLUMORA_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-fuzz -j"$jobs"

status=0
(cd build-fuzz && ctest --output-on-failure -j"$jobs") || status=1
(cd build && ctest --output-on-failure -j"$jobs") || status=1
exit $status
