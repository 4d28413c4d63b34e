#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long the real program takes over hostile data files: each file below in the place of a
# data file, a headless run that plays every voice (past the title, a pick, a coin, PLAY and the
# draw), and `lumora-voc info` on each voice file. Prints the median of RUNS runs (default 5)
# in seconds, and the status.
#   bench/files/hostile.sh BUILD [RUNS]   (TIMEOUT: seconds a run may take, default 600)
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
lumora=$build/game/lumora voc=$build/tools/voc/lumora-voc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le24() { le16 $(($1 & 65535)); printf "\\x$(printf %02x $(($1 >> 16 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
bytes() { head -c "$1" /dev/zero | tr '\0' '\220'; }  # N samples of one value
header() { head -c 26 "$build/game/KNODATA1.DAT"; }
repeat() { printf '\x06'; le24 2; le16 "$1"; }
repeat_end() { printf '\x07\x00\x00\x00'; }
type9() { printf '\x09'; le24 $((12 + $2)); le32 "$1"; printf '\x08\x01\x00\x00\x00\x00\x00\x00'; bytes "$2"; }
type1() { printf '\x01'; le24 $((2 + $2)); printf "\\x$(printf %02x "$1")\\x00"; bytes "$2"; }

mkdir -p "$tmp/voices"
{ header; repeat 65534; type9 22050 1000; repeat_end; printf '\0'; } >"$tmp/voices/quadratic-repeat"
{ header; repeat 65535; type9 48000 4000; repeat_end; printf '\0'; } >"$tmp/voices/endless-48kHz"
{ header; repeat 65535; type9 192000 4000; repeat_end; printf '\0'; } >"$tmp/voices/endless-192kHz"
{ header; repeat 65535; type1 255 4000; repeat_end; printf '\0'; } >"$tmp/voices/endless-1MHz"
{ header; repeat 65534; printf '\x03'; le24 3; printf '\xff\xff\x00'; repeat_end; printf '\0'; } >"$tmp/voices/hours-of-silence"
{ header; repeat 65534; for r in $(seq 8000 8599); do type9 "$r" 1; done; repeat_end; printf '\0'; } >"$tmp/voices/new-rate-every-sample"
{ header; type9 48000 $((0xFFFFFF - 12)); printf '\0'; } >"$tmp/voices/16MB-48kHz"

script=$tmp/script.txt
printf '100 key 13\n1000 click 30 30\n2000 click 128 450\n3000 click 28 450\n30000 wait\n' >"$script"

# median SECONDS...
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# timed COMMAND...: the median wall time of RUNS runs, and the last status
timed() {
    local times=() status
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        status=0
        "$@" >/dev/null 2>&1 || status=$?
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc)")
    done
    printf '%8.3f s  status %s' "$(median "${times[@]}")" "$status"
}

# A data directory with FILE replaced by SOURCE (a file, or "fifo").
data_with() {
    local dir=$tmp/data
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$build"/game/KENO.DAT "$build"/game/KNODATA?.DAT "$build"/game/CT-VOICE.DRV "$dir"/
    rm -f "$dir/$1"
    if [ "$2" = fifo ]; then mkfifo "$dir/$1"; else cp "$2" "$dir/$1"; fi
    echo "$dir"
}

printf '%-36s %-28s %s\n' "hostile file" "whole headless game" "lumora-voc info"
for v in "$tmp"/voices/*; do
    dir=$(data_with KNODATA2.DAT "$v")
    printf '%-36s %-28s %s\n' "KNODATA2.DAT: $(basename "$v")" \
        "$(timed timeout "${TIMEOUT:-600}" "$lumora" --headless --data "$dir" --script "$script")" \
        "$(timed timeout "${TIMEOUT:-600}" "$voc" info "$v")"
done
for f in KENO.DAT KNODATA2.DAT CT-VOICE.DRV; do
    dir=$(data_with "$f" fifo)
    printf '%-36s %-28s\n' "$f: a named pipe" \
        "$(timed timeout 10 "$lumora" --headless --data "$dir" --script "$script")"
done
