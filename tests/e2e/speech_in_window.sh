#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's speech into a real Speech Dispatcher that the test starts itself: a whole game in a
# real window under Xvfb with --speak, recorded; what the dispatcher was told, read back from its
# log, must be what the headless runner says of the same game (its `say` lines, replaying the
# recording), each phrase cutting off only the last one of its own kind. F2 turns speech on and
# off and never reaches the game; without Speech Dispatcher's library, or once the dispatcher
# has gone away, the game plays all the same, and one line says that speech is off and why.
#   speech_in_window.sh LUMORA XVFB_HELPER SPEECHD_HELPER
# Exits 77 (skipped) when Xvfb, xdotool, speech-dispatcher or pulseaudio is missing.
set -u
lumora=$1
# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$2"
# shellcheck source-path=SCRIPTDIR source=../window/speechd.sh
. "$3"
require_x_tools xdotool
require_speechd

data=$(dirname "$lumora")
start_window_test
trap 'stop_speechd; end_window_test' EXIT
start_speechd "$tmp/speechd" || exit 1
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/disk.raw XDG_CONFIG_HOME=$tmp/config
# F12's screenshots go to a folder of the test's own.
mkdir -p "$tmp/pictures"
export XDG_PICTURES_DIR=$tmp/pictures

# start_game NAME ARGS...: the game in a window, its error stream in NAME.err.
start_game() {
    local name=$1
    shift
    "$lumora" --data "$data" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" &
    program_pid=$!
    await_window 20 || { fail "$name: the game's window did not appear"; return 1; }
}

quit_game() {  # NAME: the quit button; the game must end with status 0
    click 428 450
    await_exit 20
    [ "$status" = 0 ] || fail "$1: the quit button ended the game with status $status"
}

# Conditions the waits ask again at every try.
told_more_than() { [ "$(told | wc -l)" -gt "$1" ]; }
told_by() { told "$1" | grep -q .; }
screen_told_more_than() { [ "$(told screen | wc -l)" -gt "$1" ]; }
told_text() { told | cut -f 2 | grep -qxF "$1"; }
told_shot() { told | cut -f 2 | grep -q "^screenshot saved to .*/pictures/lumora-.*\.png"; }

# 1. A whole game by keys with --speak: past the title, 7 typed and picked, the cursor moved
# down and right to 30 (the row's end, said again) and 30 picked, two coins, the state read, PLAY,
# the draw to its end and the board cleared, Q twice. The dispatcher is
# told what the headless replay of its recording says, phrase for phrase; a phrase cuts off the
# one before it of its own kind, and nothing else.
if start_game game --speak --record "$tmp/game.rec"; then
    # The title's phrase shows that speech is there before the first key.
    wait_for 20 told_more_than 0 || fail "game: nothing was told before the first key"
    for keys in Return 7 Return Down Down Right Right Right Right Right Right Return c c s p; do
        screens=$(told screen | wc -l)
        n=$(told | wc -l)
        # shellcheck disable=SC2086  # a key a word
        xdotool key $keys
        # Each key is said before the next goes: the keys are the player's, not a burst.
        wait_for 20 told_more_than "$n" || fail "game: nothing was told of the key $keys"
    done
    wait_for 60 told_by result || fail "game: the draw's result was never told"
    wait_for 20 screen_told_more_than "$screens" || fail "game: the board was not told cleared"
    xdotool key q q
    await_exit 20
    [ "$status" = 0 ] || fail "game: Q twice ended the game with status $status"
    [ -s "$tmp/game.err" ] && fail "game: the error stream holds: $(cat "$tmp/game.err")"

    "$lumora" --headless --data "$data" --replay "$tmp/game.rec" --speak --log "$tmp/replay.log" \
        >/dev/null 2>"$tmp/replay.err"
    code=$?
    [ "$code" = 0 ] || fail "game: the headless replay ended with status $code: $(cat "$tmp/replay.err")"
    sed -n 's/^[0-9]* say //p' "$tmp/replay.log" >"$tmp/headless.said"
    told | cut -f 2 >"$tmp/window.said"
    [ -s "$tmp/headless.said" ] || fail "game: the headless replay said nothing"
    if ! diff "$tmp/headless.said" "$tmp/window.said" >"$tmp/said.diff"; then
        fail "game: the dispatcher was told otherwise than the headless runner said (< headless, > told):"
        cat "$tmp/said.diff"
    fi
    # Every connection cancels before each phrase but its first: a kind's stale phrase is cut
    # off, and only by one of its own kind.
    for kind in $(told | cut -f 1 | sort -u); do
        phrases=$(told "$kind" | wc -l)
        cancels=$(cancels_by "$kind")
        [ "$cancels" = $((phrases - 1)) ] ||
            fail "game: the $kind connection cancelled $cancels times for $phrases phrases"
    done
fi

# 2. F2 without --speak: speech comes on, says so and tells the game's next phrase; F2 again
# says that it is off, and then nothing more is told. The key never reaches the game: the
# recording holds no F2 (scan code 60).
before=$(told | wc -l)
if start_game toggle --record "$tmp/toggle.rec"; then
    sleep 1
    [ "$(told | wc -l)" = "$before" ] || fail "toggle: without --speak something was told"
    xdotool key F2
    wait_for 20 told_text "Speech on" || fail "toggle: F2 did not turn speech on"
    on=$(told | wc -l)
    xdotool key Return
    wait_for 20 told_more_than "$on" || fail "toggle: the board was not told once speech was on"
    # What the window's title says of a screenshot is said as well.
    xdotool key F12
    wait_for 20 told_shot || fail "toggle: F12's screenshot was not told"
    xdotool key F2
    wait_for 20 told_text "Speech off" || fail "toggle: F2 did not turn speech off"
    off=$(told | wc -l)
    click 30 30
    sleep 1
    [ "$(told | wc -l)" = "$off" ] || fail "toggle: a pick was told with speech off"
    quit_game toggle
    grep -q 'key 0:60' "$tmp/toggle.rec" && fail "toggle: F2 reached the game"
fi

# 3. No library: a file in its place that is none. The game plays; one line says why speech is off.
mkdir -p "$tmp/nolib"
: >"$tmp/nolib/libspeechd.so.2"
if LD_LIBRARY_PATH=$tmp/nolib start_game nolib --speak; then
    sleep 1
    xdotool key Return
    sleep 1
    click 30 30
    sleep 1
    quit_game nolib
    said="^lumora: speech is off: Speech Dispatcher's library libspeechd.so.2 cannot be loaded (.*); install the Debian package speech-dispatcher$"
    if [ "$(wc -l <"$tmp/nolib.err")" != 1 ] || ! grep -q "$said" "$tmp/nolib.err"; then
        fail "nolib: the error stream does not say in one line why speech is off: $(cat "$tmp/nolib.err")"
    fi
fi

# 4. The dispatcher goes away mid-game: the game plays on (writing to its socket does not end it
# as a closed pipe would), and one line says that speech is off.
# The title's phrase, told anew after the earlier games', shows that this game is connected.
before=$(told | wc -l)
if start_game gone --speak; then
    wait_for 20 told_more_than "$before" || fail "gone: nothing was told"
    stop_speechd
    for keys in Return Right Return c; do
        xdotool key $keys
        sleep 0.5
    done
    program_ended && fail "gone: the game ended when the dispatcher had gone"
    xdotool key q q
    await_exit 20
    [ "$status" = 0 ] || fail "gone: the game ended with status $status once the dispatcher had gone"
    said="^lumora: speech is off: Speech Dispatcher stopped answering; press F2 twice to connect again$"
    if [ "$(wc -l <"$tmp/gone.err")" != 1 ] || ! grep -q "$said" "$tmp/gone.err"; then
        fail "gone: the error stream does not say in one line that speech is off: $(cat "$tmp/gone.err")"
    fi
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: the window told Speech Dispatcher what the headless runner said, F2 turned it on and off"
