#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game configures without any of the test tools (GoogleTest, Google Benchmark, clang; the
# window itself needs the X11 headers, as SDL's do); cmake --install of that build before it has been built fails, says what to do,
# and copies nothing.
#   nothing_test.sh SOURCE_DIR
set -u
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

cmake -S "$source" -B "$tmp/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >"$tmp/configure.log" 2>&1 ||
    fail "configuring the game alone failed: $(tail -n 5 "$tmp/configure.log")"
cmake --install "$tmp/build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 &&
    fail "cmake --install of an unbuilt tree succeeded"
grep -q "has not been built; run 'cmake --build $tmp/build' first (nothing was installed)" \
    "$tmp/install.log" || fail "cmake --install did not say what to do: $(cat "$tmp/install.log")"
[ -z "$(find "$tmp/prefix" -type f 2>/dev/null)" ] ||
    fail "cmake --install copied files before failing: $(find "$tmp/prefix" -type f)"
echo "PASS: nothing installed from an unbuilt tree"
