#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole game in a real window under Xvfb, played with xdotool as a person plays it, against
# the headless runner playing the same moves: the screens must be the same pixels and the sounds
# the same sounds.
#   game_in_window.sh LUMORA E2E_CHECK XVFB_HELPER
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
lumora=$1 check=$2
# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$3"
require_x_tools xdotool

data=$(dirname "$lumora")
start_window_test

# The first failure ends the test.
fail() {
    echo "FAIL: $*"
    [ -s "$tmp/err" ] && sed 's/^/  lumora: /' "$tmp/err"
    exit 1
}

mkdir -p "$tmp/shots"
# No user-dirs.dirs of the person running the test names another pictures folder.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/disk.raw XDG_PICTURES_DIR=$tmp/shots \
    XDG_CONFIG_HOME=$tmp/config

# Picks 1 and 23, two coins: by the mouse, a click in the middle of each place (as 640 x 480
# positions, for the headless script too), and by the board's keys, which put the pointer there.
moves=("29 27" "116 111" "127 449" "127 449")
keys=("Return" "2 3 Return" "c" "c")

# Starts the game in a window and waits for it; sets window, scale and the letterbox offsets.
start_game() {
    "$lumora" --data "$data" --audio "$tmp/$1.wav" >"$tmp/out" 2>"$tmp/err" &
    program_pid=$!
    await_window 20 || fail "the game's window did not appear"
    [ "$scale" -ge 1 ] || fail "window is ${WIDTH}x$HEIGHT"
    # The title needs a moment to be shown.
    sleep 1
}

shots_more_than() {  # N: more than N pictures in the shots folder (counted anew at every call)
    [ "$(ls "$tmp/shots" | wc -l)" -gt "$1" ]
}

screenshot() {  # NAME: F12, then wait for the file, which appears whole
    local before
    before=$(ls "$tmp/shots" | wc -l)
    xdotool key F12
    wait_for 20 shots_more_than "$before" || fail "F12 wrote no screenshot"
    mv "$tmp/shots/$(ls -t "$tmp/shots" | head -n 1)" "$tmp/$1.png"
}

play_moves() {  # WAY: past the title, then the moves by the mouse or the keys, a second apart
    xdotool key Return
    sleep 1
    for i in "${!moves[@]}"; do
        if [ "$1" = mouse ]; then
            click ${moves[i]}
        else
            xdotool key ${keys[i]}
        fi
        sleep 1
    done
}

# The desktop's pointer stands on X Y of the picture, as the driver's does; `pointer` says where
# it is (asked anew at every call).
pointer_on() {  # X Y
    local x y
    eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y of the window
    x=$((X + left + $1 * scale)) y=$((Y + top + $2 * scale))
    eval "$(xdotool getmouselocation --shell)"  # X Y of the pointer
    pointer="$X,$Y, not window pixel $x,$y"
    [ "$X" -ge "$x" ] && [ "$X" -lt $((x + scale)) ] && [ "$Y" -ge "$y" ] && [ "$Y" -lt $((y + scale)) ]
}

quit_game() {
    click 428 450
    await_exit 10
    [ "$status" = 0 ] || fail "the quit button ended the game with status $status"
}

# The same moves headless: a script with the moves a second apart, a shot when they are done.
headless() {  # NAME EXTRA-LINES
    {
        echo "500 key 13"
        t=1000
        for m in "${moves[@]}"; do
            echo "$t click $m"
            t=$((t + 1000))
        done
        echo "$2"
        echo "60000 click 428 450"
    } >"$tmp/$1.txt"
    "$lumora" --headless --data "$data" --script "$tmp/$1.txt" --audio "$tmp/$1.wav" \
        >/dev/null 2>"$tmp/err"
    status=$?
    [ "$status" = 0 ] || fail "the headless game ended with status $status"
}

# shows_as NAME HEADLESS [X0 Y0 X1 Y1]...: F12 and the picture against the headless one, areas
# left out; true when the same. A busy machine may still be drawing: wait_for asks again.
shows_as() {
    screenshot "$1" && "$check" pictures "$tmp/$1.png" "$tmp/$2.png" "${@:3}" 2>"$tmp/differs"
}

# Each case by the mouse, against the headless runner, then by the keys, against what the window
# showed for the mouse: the same game gives the same screens either way. After the keys the
# desktop's pointer stands where they put the driver's, and the mouse goes on from there.
for way in mouse keys; do
    # 1. The title, two picks and two coins: the screen with its pointer and every sound are the
    # same.
    [ "$way" = mouse ] && headless headless-picks "5000 shot $tmp/headless-picks.png"
    start_game "$way-picks"
    play_moves "$way"
    reference=headless-picks
    if [ "$way" = keys ]; then
        reference=mouse-picks
        wait_for 10 pointer_on 127 449 ||
            fail "keys: the desktop's pointer is not on the coin button, where the keys put the driver's: $pointer"
    fi
    wait_for 30 shows_as "$way-picks" "$reference" ||
        fail "$way: the window's screen is not the $reference one after the picks: $(cat "$tmp/differs")"
    quit_game
    "$check" sounds "$tmp/$way-picks.wav" "$tmp/headless-picks.wav" ||
        fail "$way: the window did not sound what the headless run sounded"

    # 2. A whole game: after the draw and its pause the board, prompts and readouts are the same,
    # but for the credits (the draw follows the clock, so the win may differ).
    [ "$way" = mouse ] && headless headless-game "5000 click 28 450
25000 shot $tmp/headless-game.png"
    start_game "$way-game"
    play_moves "$way"
    if [ "$way" = mouse ]; then click 28 450; else xdotool key p; fi  # PLAY
    reference=headless-game
    [ "$way" = keys ] && reference=mouse-game
    wait_for 60 shows_as "$way-game" "$reference" 75 375 132 382 ||
        fail "$way: the window's screen is not the $reference one after a game: $(cat "$tmp/differs")"
    quit_game
done

echo "PASS: the window showed and sounded what the headless runner did, by the mouse and by keys"
