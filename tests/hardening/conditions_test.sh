#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real game under bad conditions: no display, no audio device, its window closed on the title
# screen and in the middle of a draw, Ctrl+C, SIGTERM, SIGHUP or SIGPIPE on the title screen (in a
# game and in a replay) and during a draw. It must
# end with its status, leave no file behind in its data directory or the directory it was started
# in, and leave the --audio capture complete, with no temporary beside it, and the --record
# recording with its end line.
# Usage: conditions_test.sh LUMORA DATA_DIR WINDOW_CLOSE
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
set -m  # background jobs keep SIGINT, so that Ctrl+C can be sent to the game

lumora=$1 data=$2 close_window=$3
files="CT-VOICE.DRV KENO.DAT KNODATA1.DAT KNODATA2.DAT KNODATA3.DAT KNODATA4.DAT"

# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$(dirname "$0")/../window/xvfb.sh"
require_x_tools xdotool

start_window_test

# A fresh data directory with the game's files, an empty directory to start in, a home.
fresh() {
    rm -rf "${tmp:?}/data" "${tmp:?}/cwd" "${tmp:?}/home" "${tmp:?}"/game.wav* "${tmp:?}/game.rec"
    mkdir -p "$tmp/data" "$tmp/cwd" "$tmp/home"
    for f in $files; do cp "$data/$f" "$tmp/data/"; done
}

# Nothing new in the data directory or the start directory.
check_nothing_left() {
    local what=$1
    [ "$(cd "$tmp/data" && ls -A | tr '\n' ' ')" = "$files " ] ||
        fail "$what: the data directory now holds: $(ls -A "$tmp/data" | tr '\n' ' ')"
    [ -z "$(ls -A "$tmp/cwd")" ] || fail "$what: left in the start directory: $(ls -A "$tmp/cwd")"
}

# The capture is a whole WAV file: the RIFF and data sizes agree with its length.
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
check_wav() {
    local what=$1 wav=$tmp/game.wav
    if [ ! -s "$wav" ]; then
        fail "$what: no audio capture"
        return
    fi
    [ -z "$(ls "$wav".* 2>/dev/null)" ] || fail "$what: a temporary is left beside the capture"
    local size
    size=$(stat -c %s "$wav")
    [ "$(head -c 4 "$wav")" = RIFF ] && [ "$(dd if="$wav" bs=1 skip=8 count=8 2>/dev/null)" = "WAVEfmt " ] &&
        [ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = data ] ||
        { fail "$what: the capture has no WAV header"; return; }
    [ "$(u32 "$wav" 4)" = $((size - 8)) ] || fail "$what: RIFF size $(u32 "$wav" 4), file $size bytes"
    [ "$(u32 "$wav" 40)" = $((size - 44)) ] || fail "$what: data size $(u32 "$wav" 40), file $size bytes"
    # 16-bit mono: at least `$2` seconds were played.
    local rate
    rate=$(u32 "$wav" 24)
    [ $(((size - 44) / 2)) -ge $(($2 * rate)) ] || fail "$what: only $(((size - 44) / 2)) frames captured"
}

# Starts the game in a window with the given environment assignments and `game_options`; waits
# for the window.
game_options=(--record "$tmp/game.rec")
start_game() {
    fresh
    (cd "$tmp/cwd" && exec env HOME="$tmp/home" "$@" "$lumora" --data "$tmp/data" \
        --audio "$tmp/game.wav" "${game_options[@]}" >"$tmp/out" 2>"$tmp/err") &
    program_pid=$!
    if ! await_window 20; then
        fail "the game's window did not appear: $(cat "$tmp/err")"
        return 1
    fi
    sleep 0.5
}

# Past the title, pick number 1, a coin, PLAY: the draw then runs for more than five seconds.
into_a_draw() {
    xdotool key --window "$window" Return
    sleep 0.5
    click 30 28
    sleep 1
    click 128 450
    sleep 1.5
    click 28 450
    sleep 2
}

# ---- No display: one line, status 5 -----------------------------------------------------------

fresh
(cd "$tmp/cwd" && exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" SDL_AUDIODRIVER=dummy \
    "$lumora" --data "$tmp/data" >"$tmp/out" 2>"$tmp/err")
status=$?
[ "$status" = 5 ] || fail "no display: status $status, expected 5"
[ "$(wc -l <"$tmp/err")" = 1 ] || fail "no display: expected one line, got: $(cat "$tmp/err")"
check_nothing_left "no display"

# ---- No audio device: the game plays on silently, and says so ---------------------------------

if start_game SDL_AUDIODRIVER=nonexistent; then
    into_a_draw
    kill -0 "$program_pid" 2>/dev/null || fail "no audio device: the game ended: $(cat "$tmp/err")"
    "$close_window" "$window"
    await_exit 20
    [ "$status" = 0 ] || fail "no audio device: status $status, expected 0"
    [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q 'no audio device' "$tmp/err" ||
        fail "no audio device: expected one line saying so, got: $(cat "$tmp/err")"
    check_nothing_left "no audio device"
    check_wav "no audio device" 3
fi

# What the game wrote on the error stream, less the lines SDL's disk audio driver writes to
# announce itself.
errors() { grep -v '^CRITICAL: ' "$tmp/err"; }

# From here on the sound goes to SDL's disk driver, outside the directories checked.
audio_env=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/disk.raw")

# ---- The window closed on the title screen ------------------------------------------------------

if start_game "${audio_env[@]}"; then
    "$close_window" "$window"
    await_exit 20
    [ "$status" = 0 ] || fail "closed on the title: status $status, expected 0"
    [ -n "$(errors)" ] && fail "closed on the title: $(errors)"
    check_nothing_left "closed on the title"
    check_wav "closed on the title" 0
fi

# The recording ends with its end line.
check_recording() {
    grep -Eq '^# end [0-9]+ status 0 screen [0-9a-f]{16}$' <(tail -n 1 "$tmp/game.rec") ||
        fail "$1: the recording ends with '$(tail -n 1 "$tmp/game.rec")'"
}
signal_game() { kill -s "$1" "$program_pid"; }

# ---- Ctrl+C, SIGTERM, SIGHUP or SIGPIPE on the title screen -------------------------------------

# The title waits for a key and nothing else: a signal ends the game there as closing it does,
# and so it does a replay that waits on the title for the recording's first key, a minute away
# (which says, in one line, that it was stopped).
printf '# lumora recording 1\n# clock 1000.000 zone 0\n60000 key 13\n# end 61000 status 0 screen 0000000000000000\n' \
    >"$tmp/title.rec"
for run in "record INT" "record TERM" "record HUP" "record PIPE" "replay TERM"; do
    read -r kind signal <<<"$run"
    what="SIG$signal on the title of a $kind"
    game_options=(--record "$tmp/game.rec")
    [ "$kind" = replay ] && game_options=(--replay "$tmp/title.rec")
    start_game "${audio_env[@]}" || continue
    signal_game "$signal"
    await_exit 20
    [ "$status" = 0 ] || fail "$what: status $status, expected 0"
    if [ "$kind" = record ]; then
        [ -n "$(errors)" ] && fail "$what: $(errors)"
        check_recording "$what"
    else
        [ "$(errors | wc -l)" = 1 ] && errors | grep -q "was ended at .* by its viewer" ||
            fail "$what: expected one line saying the replay was stopped, got: $(errors)"
    fi
    check_nothing_left "$what"
    check_wav "$what" 0
done
game_options=(--record "$tmp/game.rec")

# ---- The window closed, or Ctrl+C, in the middle of a draw --------------------------------------

# ended_in_a_draw WHAT COMMAND...: a game well into its draw, ended by COMMAND.
ended_in_a_draw() {
    local what=$1
    shift
    start_game "${audio_env[@]}" || return
    into_a_draw
    kill -0 "$program_pid" 2>/dev/null || fail "$what: the game ended early: $(cat "$tmp/err")"
    "$@"
    await_exit 20
    [ "$status" = 0 ] || fail "$what: status $status, expected 0"
    [ -n "$(errors)" ] && fail "$what: $(errors)"
    check_nothing_left "$what"
    check_wav "$what" 3
    check_recording "$what"
}
close_game_window() { "$close_window" "$window"; }
ended_in_a_draw "closed in a draw" close_game_window
for signal in INT TERM HUP PIPE; do
    ended_in_a_draw "SIG$signal in a draw" signal_game "$signal"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures checks under bad conditions failed"
    exit 1
fi
echo "all checks under bad conditions passed"
