#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tone length and start error in the real window: a whole game in speaker mode (ten picks, five
# coins, PLAY, the draw and its pause, quit) played with xdotool in a window under Xvfb, its
# sound captured with --audio and the game recorded with --record, once through SDL's disk audio
# driver and once through a PulseAudio null sink; every tone is compared with the same game's
# recording replayed by the headless runner, exact to the frame (see sound_tone_match): the same
# draw, the same win. SDL's disk driver keeps a clock of its own, some per cent fast: its spacing
# errors are that. STRESS=N runs `stress-ng --cpu N` all the while, for the figures under load.
# Usage: [STRESS=N] bench/window/tones.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
. "$here/../../tests/window/xvfb.sh"
require_x_tools xdotool
for tool in pulseaudio ${STRESS:+stress-ng}; do
    command -v "$tool" >/dev/null || { echo "no $tool: scripts/install-deps --tests installs it"; exit 1; }
done

tmp=$(mktemp -d)
game_pid= pulse_pid= stress_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
      [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null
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

if [ -n "${STRESS:-}" ]; then
    stress-ng --cpu "$STRESS" --quiet &
    stress_pid=$!
    sleep 2
fi
load() { [ -n "${STRESS:-}" ] && echo "  (stress-ng --cpu $STRESS, load average $(cut -d' ' -f1-3 /proc/loadavg))"; true; }

# NAME: the game in a window, captured to NAME.wav and recorded to NAME.rec; then the recording
# replayed headless, captured to NAME.replay.wav, and the two compared.
play_in_window() {
    local name=$1
    "$build/game/lumora" --data "$tmp/data" --audio "$tmp/$name.wav" --record "$tmp/$name.rec" \
        >/dev/null 2>"$tmp/err" &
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
    load
    "$build/game/lumora" --headless --data "$tmp/data" --replay "$tmp/$name.rec" \
        --audio "$tmp/$name.replay.wav" >/dev/null 2>"$tmp/err" ||
        { echo "the replay of the window's game failed: $(cat "$tmp/err")"; return; }
    "$build/bench/sound/sound_tone_match" "$tmp/$name.replay.wav" "$tmp/$name.wav" || true
}

echo "SDL's disk audio driver:"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/disk.raw" play_in_window disk

echo "PulseAudio, null sink:"
mkdir "$tmp/pulse"
HOME=$tmp/pulse XDG_RUNTIME_DIR=$tmp/pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --use-pid-file=no --disable-shm=yes --load="module-null-sink sink_name=bench" \
    --load="module-native-protocol-unix socket=$tmp/pulse/socket auth-anonymous=1" \
    >"$tmp/pulse/log" 2>&1 &
pulse_pid=$!
wait_for 10 test -S "$tmp/pulse/socket" || { echo "PulseAudio did not start:"; cat "$tmp/pulse/log"; exit 1; }
SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:$tmp/pulse/socket play_in_window pulse
