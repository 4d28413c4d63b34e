#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays every script of this folder through the headless runner of BUILD, once with the sound
# card's files and once with the speaker alone, and keeps what came out (status, console, log,
# screen dumps, audio) under OUT/SCRIPT.MODE/. Two such folders from two builds compare with
# `diff -r`: the same program gives the same bytes.
#   tests/golden/run.sh BUILD OUT [LUMORA]   (LUMORA: the program to run, default BUILD/game/lumora)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
lumora=${3:-$build/game/lumora}
for script in "$here"/*.txt; do
  name=$(basename "$script" .txt)
  for mode in card speaker; do
    dir=$out/$name.$mode
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$build"/game/KENO.DAT "$dir"/
    if [ "$mode" = card ]; then cp "$build"/game/KNODATA?.DAT "$build"/game/CT-VOICE.DRV "$dir"/; fi
    status=0
    (cd "$dir" && "$lumora" --headless --data . --script "$script" --clock 4242 --log log.txt \
      --audio audio.wav >stdout.txt 2>stderr.txt) || status=$?
    echo "$status" >"$dir"/status.txt
    rm -f "$dir"/KENO.DAT "$dir"/KNODATA?.DAT "$dir"/CT-VOICE.DRV
  done
done
