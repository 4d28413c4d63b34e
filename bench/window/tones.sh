#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tone length and start error in the real window: a whole game in speaker mode (ten picks, five
# coins, PLAY, the draw and its pause, quit) played with xdotool in a window under Xvfb, its
# sound captured with --audio, once through SDL's disk audio driver and once through a
# PulseAudio null sink (PulseAudio is installed with apt-get when missing); every tone is
# compared with the same game played by the headless runner (see sound_tone_match), up to the
# last draw (the 42 tones of picks, coins and draws: the win that follows depends on the clock).
# SDL's disk driver keeps a clock of its own, some per cent fast: its spacing errors are that.
# Usage: bench/window/tones.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
. "$here/../../tests/window/xvfb.sh"
require_x_tools xdotool
if ! command -v pulseaudio >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends pulseaudio >/dev/null
fi

tmp=$(mktemp -d)
game_pid= pulse_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
      kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"
mkdir "$tmp/data"
cp "$build/game/KENO.DAT" "$tmp/data/"  # no voice driver: every cue is a speaker tone

# The moves, one a second: past the title, ten picks on the top row, five coins, PLAY; quit
# once the draw and its pause are over.
moves=()
for x in 30 75 116 164 207 249 293 336 381 425; do moves+=("$x 30"); done
for _ in 1 2 3 4 5; do moves+=("128 450"); done
moves+=("28 450")

{
    echo "500 key 32"
    t=1500
    for m in "${moves[@]}"; do echo "$t click $m"; t=$((t + 1000)); done
    echo "$((t + 25000)) click 428 450"
} >"$tmp/game.txt"
"$build/game/lumora" --headless --data "$tmp/data" --script "$tmp/game.txt" --audio "$tmp/headless.wav" \
    >/dev/null 2>&1 || true

play_in_window() {  # NAME: the game in a window, captured to NAME.wav
    "$build/game/lumora" --data "$tmp/data" --audio "$tmp/$1.wav" >/dev/null 2>"$tmp/err" &
    game_pid=$!
    wait_for 20 xdotool search --onlyvisible --name '^Lumora$' >/dev/null ||
        { echo "no Lumora window appeared; the program said:"; cat "$tmp/err"; exit 1; }
    local window
    window=$(xdotool search --onlyvisible --name '^Lumora$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH HEIGHT
    local scale=$((WIDTH / 640))
    local left=$(((WIDTH - 640 * scale) / 2)) top=$(((HEIGHT - 480 * scale) / 2))
    xdotool mousemove --window "$window" 10 10
    sleep 1
    xdotool key space
    sleep 1
    for m in "${moves[@]}"; do
        set -- $m
        xdotool mousemove --window "$window" $((left + $1 * scale + scale / 2)) \
            $((top + $2 * scale + scale / 2)) click 1
        sleep 1
    done
    sleep 25
    xdotool mousemove --window "$window" $((left + 428 * scale)) $((top + 450 * scale)) click 1
    wait_for 10 sh -c "! kill -0 $game_pid 2>/dev/null" || kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

echo "SDL's disk audio driver:"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/disk.raw" play_in_window disk
"$build/bench/sound/sound_tone_match" "$tmp/headless.wav" "$tmp/disk.wav" 42 || true

echo "PulseAudio, null sink:"
mkdir "$tmp/pulse"
HOME=$tmp/pulse XDG_RUNTIME_DIR=$tmp/pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --use-pid-file=no --disable-shm=yes --load="module-null-sink sink_name=bench" \
    --load="module-native-protocol-unix socket=$tmp/pulse/socket auth-anonymous=1" \
    >"$tmp/pulse/log" 2>&1 &
pulse_pid=$!
wait_for 10 test -S "$tmp/pulse/socket" || { echo "PulseAudio did not start:"; cat "$tmp/pulse/log"; exit 1; }
SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$tmp/pulse/socket play_in_window pulse
"$build/bench/sound/sound_tone_match" "$tmp/headless.wav" "$tmp/pulse.wav" 42 || true
