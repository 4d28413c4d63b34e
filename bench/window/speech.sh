#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's speech, measured in a real window under Xvfb with a Speech Dispatcher of its own
# (the dummy output module) and the game's sound through a PulseAudio null sink:
#  - latency: from a cursor key sent with xdotool to its phrase reaching the dispatcher (the
#    moment its log has the phrase read from the socket), over KEYS keys (default 40); the key
#    is stamped just before xdotool starts, so the figure includes xdotool's start and the
#    game's own handling of the key: an upper bound on state change to socket;
#  - the draw's pace: a game by keys (7 picked, a coin, PLAY) with speech on and off, ROUNDS
#    times each (default 3), the draw's span in the game's --audio capture (the stream as the
#    device took it, in its frames: from the start of PLAY's sound to the start of the 20th
#    number's) against the same span in the headless replay of the game's recording, in per
#    cent; the sound goes to a PulseAudio null sink, which keeps the system's clock (SDL's disk
#    driver, a few per cent fast, would add its own error);
#  - idle CPU of the game on its board, with speech on and off, twice each (the CPU time of all
#    its threads over IDLE_SECONDS, default 10, as a share of one core).
# Usage: bench/window/speech.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
lumora=$build/game/lumora
keys=${KEYS:-40} rounds=${ROUNDS:-3} idle=${IDLE_SECONDS:-10}
# shellcheck source-path=SCRIPTDIR source=../../tests/window/xvfb.sh
. "$here/../../tests/window/xvfb.sh"
# shellcheck source-path=SCRIPTDIR source=../../tests/window/speechd.sh
. "$here/../../tests/window/speechd.sh"
require_x_tools xdotool
require_speechd

tmp=$(mktemp -d)
game_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; stop_speechd; kill "$xvfb_pid" 2>/dev/null
      wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"
start_speechd "$tmp/speechd" >/dev/null || exit 1
export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$tmp/speechd/pulse/socket
export XDG_CONFIG_HOME=$tmp/config

# start_game ARGS...: the game in a window, past its title, the pointer in the window.
start_game() {
    "$lumora" --data "$build/game" "$@" >/dev/null 2>"$tmp/err" &
    game_pid=$!
    wait_for 20 xdotool search --onlyvisible --pid "$game_pid" --name '^Lumora$' >/dev/null ||
        { echo "no Lumora window appeared; the program said:"; cat "$tmp/err"; exit 1; }
    xdotool mousemove --window "$(xdotool search --onlyvisible --pid "$game_pid" --name '^Lumora$' |
        head -n 1)" 10 10
    sleep 1
    xdotool key Return
    sleep 1
}
end_game() {
    xdotool key q q
    wait_for 20 sh -c "! kill -0 $game_pid 2>/dev/null" || kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

told_more_than() { [ "$(grep -c 'Queueing message' "$speechd_log")" -gt "$1" ]; }
# When the dispatcher read the last phrase it was told, in ns since the epoch (its log's stamps
# are the local time, to the microsecond).
last_told_ns() {
    local line stamp us
    line=$(grep 'Queueing message' "$speechd_log" | tail -n 1)
    stamp=${line#[} stamp=${stamp%% : *}
    us=${line#*" : "} us=${us%%]*}
    echo $(($(date -d "$stamp" +%s) * 1000000000 + 10#$us * 1000))
}

stats() {  # NAME: the median and the largest of the numbers on standard input
    sort -n | awk -v name="$1" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s: median %.2f, max %.2f, over %d\n", name, m, v[NR], NR }'
}

echo "Latency, a cursor key to its phrase at the dispatcher (ms):"
start_game --speak
for i in $(seq "$keys"); do
    n=$(grep -c 'Queueing message' "$speechd_log")
    key=Right
    [ $((i % 2)) = 0 ] && key=Left
    t0=$(date +%s%N)
    xdotool key "$key"
    wait_for 10 told_more_than "$n" || { echo "the key $i was never said"; exit 1; }
    echo $((($(last_told_ns) - t0) / 1000)) | awk '{ print $1 / 1000 }'
    sleep 0.2
done | stats "  key to dispatcher"
end_game

# The draw's span in a capture, in ms: from the start of PLAY's click to the start of the 20th
# number's sound. How long it is depends on the hits; its pace is its span against the span of
# the same game replayed headless from its recording.
# shellcheck disable=SC2016  # the ${} are JavaScript's
span() {
    node -e '
        const fs = require("fs");
        const {segments} = require(process.argv[2]);
        const wav = fs.readFileSync(process.argv[1]);
        const at = wav.indexOf("data", 12, "latin1");
        const b = wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4));
        const s = segments(new Int16Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length)), 32);
        // The pick and the coin come before PLAY, the 20 numbers after it.
        if (s.length < 23) throw new Error(`${process.argv[1]}: ${s.length} sounds, too few for a draw`);
        console.log(((s[22].start - s[2].start) / 48).toFixed(1));
    ' "$1" "$here/../../tests/web/audio.js"
}

echo "The draw's pace with speech on and off (the window's span against the headless replay's, %):"
for r in $(seq "$rounds"); do
    for mode in on off; do
        args=()
        [ "$mode" = on ] && args=(--speak)
        game=$tmp/$mode-$r
        start_game "${args[@]}" --audio "$game.wav" --record "$game.rec"
        for k in 7 Return c p; do
            xdotool key "$k"
            sleep 0.6
        done
        sleep 16  # the draw, its pause and the board cleared
        end_game
        "$lumora" --headless --data "$build/game" --replay "$game.rec" --audio "$game.replay.wav" \
            >/dev/null 2>"$tmp/err" || { echo "the replay failed: $(cat "$tmp/err")"; exit 1; }
        echo "$mode $(span "$game.wav") $(span "$game.replay.wav")"
    done
done >"$tmp/spans"
for mode in on off; do
    awk -v m="$mode" '$1 == m { print 100 * ($2 / $3 - 1) }' "$tmp/spans" | stats "  speech $mode"
done
awk '{ s[$1] += $2 / $3; n[$1]++ } END {
    printf "  on against off: %+.3f%%\n", 100 * (s["on"] / n["on"] / (s["off"] / n["off"]) - 1) }' "$tmp/spans"

echo "Idle CPU of the game on its board (% of one core, over $idle s):"
# The CPU time of all the game's threads, in ns (the scheduler's own count: finer than ticks).
cpu_ns() { cat /proc/"$game_pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
for mode in on off on off; do
    args=()
    [ "$mode" = on ] && args=(--speak)
    start_game "${args[@]}"
    sleep 1
    before=$(cpu_ns) start=$(date +%s%N)
    sleep "$idle"
    after=$(cpu_ns) end=$(date +%s%N)
    end_game
    awk -v t=$((after - before)) -v ns=$((end - start)) -v m="$mode" \
        'BEGIN { printf "  speech %s: %.3f%%\n", m, 100 * t / ns }'
done
