#!/usr/bin/env bash
# Installs what is missing, builds Lumora with its tests and runs every test: unit tests, whole
# games through the headless runner, the SDL back end in a real X window under Xvfb, and short
# fuzzing runs of the file readers (with clang's libFuzzer). A third build, with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs the whole program on damaged files, under bad conditions
# and through a soak of random games, and the whole-game tests; any sanitizer report fails them.
# clang-tidy checks every source first (scripts/check-style); a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
status=0
# The clang-format half of the check waits for the tree's one-time reformat.
JOBS=$jobs scripts/check-style --tidy-only build || status=1

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF -DLUMORA_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-fuzz -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=address,undefined \
  -DLUMORA_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target lumora hardening_files_test hardening_soak_test \
  game_play_tests window_close

(cd build-fuzz && ctest --output-on-failure -j"$jobs") || status=1
# A sanitizer report stops the program at once, so the test that ran it fails. The soak plays
# fewer games here, the sanitizers making each one several times slower.
sanitized=(ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 LUMORA_SOAK_GAMES=3000)
(cd build-asan && env "${sanitized[@]}" ctest --output-on-failure -j"$jobs" -L 'hardening|whole_game') ||
  status=1
# Every test, last, so that its closing line closes the output.
(cd build && ctest --output-on-failure -j"$jobs") || status=1
exit $status
