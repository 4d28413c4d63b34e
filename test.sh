#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Lumora with its tests and runs every test: unit tests, whole
# games through the headless runner, the SDL back end in a real X window under Xvfb, short fuzzing
# runs of the file readers (with clang's libFuzzer), and the web version (its headless runner
# under Node against the native one, its page in headless Chromium). A third build, with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs the whole program on damaged files, under bad conditions
# and through a soak of random games, and the whole-game tests; any sanitizer report fails them.
# A fourth, with ThreadSanitizer, runs the unit, window and end-to-end tests, where the audio
# thread meets the main one; a data race fails them.
# The Debian package's build (scripts/make-deb, the game alone in Debian's games layout) gives the
# install tests their second layout; the package test makes the package twice more, from copies
# of the sources in two folders (the second under umask 077), and compares them, then once more
# with DEB_BUILD_OPTIONS=noopt nostrip.
# clang-tidy checks every source first (scripts/check-style), the web back end once it is built;
# a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps --tests
jobs=$(nproc)

scripts/make-deb >/dev/null

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_TESTS=ON -DLUMORA_BENCHMARKS=ON \
  -DLUMORA_PACKAGE_BUILD="$PWD/build-deb" >/dev/null
cmake --build build -j"$jobs"
status=0
JOBS=$jobs scripts/check-style build || status=1

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF -DLUMORA_BENCHMARKS=OFF \
  >/dev/null
cmake --build build-fuzz -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=address,undefined \
  -DLUMORA_TESTS=ON -DLUMORA_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target lumora hardening_files_test hardening_soak_test \
  game_play_tests window_close

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=thread -DLUMORA_TESTS=ON \
  -DLUMORA_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j"$jobs"

# The web version, over the native build's data files: its runner against the native one, and
# the page in headless Chromium.
scripts/build-web
JOBS=$jobs scripts/check-style --tidy-only build-web || status=1
tests/web/run.sh build build-web || status=1

# A test that sets no time limit of its own has 15 minutes: one that hangs fails, and the run goes on.
ctest=(ctest --output-on-failure --timeout 900 -j"$jobs")
(cd build-fuzz && "${ctest[@]}") || status=1
# The sanitized whole-program runs are the ASan build's; here every other test, threads and all,
# but the voice latency test, a measure of time that the sanitizer's slowness would distort.
tsan_options=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp
(cd build-tsan && env TSAN_OPTIONS=$tsan_options \
  "${ctest[@]}" -LE 'hardening|soak|whole_game' -E VoiceLatency) || status=1
# A sanitizer report stops the program at once, so the test that ran it fails. The soak plays
# fewer games here, the sanitizers making each one several times slower.
sanitized=(ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 LUMORA_SOAK_GAMES=3000)
(cd build-asan && env "${sanitized[@]}" "${ctest[@]}" -L 'hardening|whole_game') || status=1
# Every test, last, so that its closing line closes the output.
(cd build && "${ctest[@]}") || status=1
exit $status
